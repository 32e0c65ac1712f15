// Message texts by string id, and the error boxes.
#pragma once

#include "w16api.h"
#include "w16res.h"

LPSTR LoadMessageText(INT16 id);
int ShowErrorBox(INT16 id);
int ReportError(INT16 message_id, INT16 error_code);

const STRINGRES16* StringTableEntries();
int StringTableCount();
