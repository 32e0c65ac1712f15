// The message log: the store of output lines and the view that shows them.
#pragma once

#include "w16api.h"

// One stored line, the contents of a movable local block. The text is a
// second movable block holding the characters and a NUL; an empty line has
// none. A stored line never holds CR, LF or a tab.
struct LogLine {
  HLOCAL text;   // 0: empty line
  INT16 length;  // characters, without the NUL
  HLOCAL next;   // 0: last line
};

#define LOG_PENDING_SIZE 132

// The lines of one query, as a chain of LogLine blocks. While a query runs
// the head is an empty placeholder standing for row 0 of the window.
struct LOGSTORE {
  HLOCAL head;
  HLOCAL tail;
  INT16 lineCount;  // committed since LogReset; the placeholder is not counted
  char pending[LOG_PENDING_SIZE];  // the line being assembled, no terminator
  INT16 pendingLength;
};

extern LOGSTORE LogStore;

BOOL LogReset();
void LogAppendText(LPCSTR text, INT16 count);
void LogAppendChar(char c);
void LogCommitLine();
HLOCAL LogFinish();
void LogPublish(HLOCAL* first_line, INT16* line_count);
void LogFreeLines(HLOCAL line);
void LogFreeLine(HLOCAL line);

struct LOGVIEW {
  HLOCAL firstLine;
  INT16 lineCount;
  INT16 topIndex;
  HLOCAL topLine;
  INT16 rowCount;  // rows the published chain fills, counted by LogSetTopLine
  HLOCAL endLine;  // where that count stopped: 0, or a line that could not be locked
  INT16 visibleRows;
  INT16 lineHeight;
  INT16 charWidth;
  INT16 lastRow;
};

extern LOGVIEW LogView;

void LogPrint(HDC dc, INT16 row, INT16 column, LPCSTR format, ...);
// The published chain is counted again and the line at `index` made the
// top: for a chain just published or changed. Scrolling moves the top by the
// count kept.
INT16 LogSetTopLine(INT16 index);
void LogUpdateScrollBar();
void LogScrollBy(HWND hwnd, INT16 lines);
LRESULT LogPaint(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT LogResize(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT LogScrollCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
