// The message log: the store of output lines and the view that shows them.
#pragma once

#include "w16api.h"

struct LOGVIEW {
  HLOCAL firstLine;
  INT16 lineCount;
  INT16 topIndex;
  HLOCAL topLine;
  INT16 visibleRows;
  INT16 lineHeight;
  INT16 charWidth;
  INT16 lastRow;
};

extern LOGVIEW LogView;
