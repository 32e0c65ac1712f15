// The log view: what the main window shows of the log, and the one way to
// write a line into it.
#include "log/log.h"
#include "shell/shell.h"

LOGVIEW LogView;

// Formatted text beyond this is cut, leaving room for CR, LF and the NUL in
// the line buffer.
#define LOG_TEXT_MAX 125
#define LOG_LINE_BUFFER 128
// wvsprintf writes up to 1023 characters and a NUL.
#define LOG_FORMAT_SCRATCH 1024

// Selects the log font and colours into `dc`; gives the row height and the
// average character width measured on it.
static void PrepareLogDC(HDC dc, INT16* row_height, INT16* char_width) {
  TEXTMETRIC tm;
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  GetTextMetrics(dc, &tm);
  *row_height = static_cast<INT16>(tm.tmHeight + tm.tmExternalLeading);
  *char_width = tm.tmAveCharWidth;
  SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  SetBkColor(dc, GetSysColor(COLOR_BTNSHADOW));
}

void LogPrint(HDC dc, INT16 row, INT16 column, LPCSTR format, ...) {
  char scratch[LOG_FORMAT_SCRATCH];
  char buffer[LOG_LINE_BUFFER];
  va_list args;
  va_start(args, format);
  int formatted = wvsprintf(scratch, format, args);
  va_end(args);
  INT16 n = static_cast<INT16>(formatted < LOG_TEXT_MAX ? formatted : LOG_TEXT_MAX);
  for (INT16 i = 0; i < n; ++i) buffer[i] = scratch[i];
  buffer[n] = '\0';

  INT16 row_height, char_width;
  PrepareLogDC(dc, &row_height, &char_width);

  if (row < 0)
    ++LogView.lastRow;
  else
    LogView.lastRow = row;
  TextOut(dc, column * char_width, LogView.lastRow * row_height, buffer, n);

  if (CommandLineMode) SetFrameTitle(buffer);

  buffer[n] = '\r';
  buffer[n + 1] = '\n';
  buffer[n + 2] = '\0';
  LogAppendText(buffer, static_cast<INT16>(n + 2));
  LogPublish(&LogView.firstLine, &LogView.lineCount);
  // A view scrolled away from the top goes back to it: what the window shows
  // of the other lines is stale, so all of it is painted again.
  INT16 was_top = LogView.topIndex;
  LogSetTopLine(0);
  LogUpdateScrollBar();
  if (was_top != 0) RepaintFrame();
}

// Every LOG_MARK_STEP-th line of the published chain, as LogSetTopLine
// counted it: a scroll step walks from the nearest one at or above its new
// top, or from the top it had, never from the head.
#define LOG_MARK_STEP 64
#define LOG_MAX_ROWS 0x7FFF
static HLOCAL LogMarks[LOG_MAX_ROWS / LOG_MARK_STEP + 1];

// The rows the published chain fills are its lines and, while a query runs
// or after one failed, the empty placeholder row above them. A line that
// cannot be locked ends the count, and a top past it is no line.
INT16 LogSetTopLine(INT16 index) {
  HLOCAL line = LogView.firstLine;
  HLOCAL top = index <= 0 ? line : 0;
  INT16 rows = 0;
  while (line != 0 && rows < LOG_MAX_ROWS) {
    if (rows % LOG_MARK_STEP == 0) LogMarks[rows / LOG_MARK_STEP] = line;
    if (rows == index) top = line;
    LogLine* p = static_cast<LogLine*>(LocalLock(line));
    if (p == nullptr) break;
    HLOCAL next = p->next;
    LocalUnlock(line);
    ++rows;
    line = next;
  }
  if (rows == index) top = line;
  LogView.rowCount = rows;
  LogView.endLine = line;
  LogView.topLine = top;
  LogView.topIndex = index;
  return index;
}

// A scroll step: the top moves by the count LogSetTopLine kept.
static void MoveTop(INT16 index) {
  HLOCAL line = 0;
  if (index <= 0) {
    line = LogView.firstLine;
  } else if (index == LogView.rowCount) {
    line = LogView.endLine;
  } else if (index < LogView.rowCount) {
    INT16 at = static_cast<INT16>(index / LOG_MARK_STEP * LOG_MARK_STEP);
    line = LogMarks[index / LOG_MARK_STEP];
    if (LogView.topIndex > at && LogView.topIndex <= index && LogView.topLine != 0) {
      at = LogView.topIndex;
      line = LogView.topLine;
    }
    for (; at < index && line != 0; ++at) {
      LogLine* p = static_cast<LogLine*>(LocalLock(line));
      if (p == nullptr) {
        line = 0;
        break;
      }
      HLOCAL next = p->next;
      LocalUnlock(line);
      line = next;
    }
  }
  LogView.topLine = line;
  LogView.topIndex = index;
}

void LogUpdateScrollBar() {
  if (MainWindow == 0) return;  // a WM_SIZE during the window's creation
  INT16 rows = LogView.rowCount;
  INT16 maximum = 0;
  if (rows > LogView.visibleRows) maximum = static_cast<INT16>(rows - LogView.visibleRows);
  SetScrollRange(MainWindow, SB_VERT, 0, maximum, FALSE);
  SetScrollPos(MainWindow, SB_VERT, LogView.topIndex, TRUE);
}

void LogScrollBy(HWND hwnd, INT16 lines) {
  MoveTop(static_cast<INT16>(LogView.topIndex + lines));
  ScrollWindow(hwnd, 0, -lines * LogView.lineHeight, nullptr, nullptr);
  UpdateWindow(hwnd);
}

LRESULT LogPaint(HWND hwnd, UINT, WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  INT16 row_height, char_width;
  PrepareLogDC(dc, &row_height, &char_width);

  HLOCAL line = LogView.topLine;
  for (INT16 row = 0; row <= LogView.visibleRows && line != 0; ++row) {
    LogLine* p = static_cast<LogLine*>(LocalLock(line));
    if (p == nullptr) continue;  // the row stays empty; the line gets the next one
    if (p->text != 0) {
      LPSTR text = static_cast<LPSTR>(LocalLock(p->text));
      if (text != nullptr) {
        TextOut(dc, 0, row * row_height, text, p->length);
        LocalUnlock(p->text);
      }
    }
    HLOCAL next = p->next;
    LocalUnlock(line);
    line = next;
  }

  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT LogResize(HWND, UINT, WPARAM, LPARAM lParam) {
  HDC dc = GetDC(MainWindow);
  TEXTMETRIC tm;
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  GetTextMetrics(dc, &tm);
  LogView.lineHeight = static_cast<INT16>(tm.tmHeight + tm.tmExternalLeading);
  LogView.charWidth = tm.tmAveCharWidth;
  ReleaseDC(MainWindow, dc);

  UINT height = HIWORD(lParam);
  UINT row_height = static_cast<UINT>(LogView.lineHeight);
  LogView.visibleRows = static_cast<INT16>(row_height ? height / row_height : 0);
  LogSetTopLine(0);
  LogUpdateScrollBar();
  return 0;
}

// ---- scrolling: T = topIndex, N = lineCount, V = visibleRows ---------------

// Rows below the last whole row, the placeholder's counted.
static INT16 LinesBelow() {
  return static_cast<INT16>(LogView.rowCount - LogView.topIndex - LogView.visibleRows);
}

static void ScrollLineUp(HWND hwnd, LPARAM) {
  if (LogView.topIndex > 0) LogScrollBy(hwnd, -1);
}

static void ScrollLineDown(HWND hwnd, LPARAM) {
  if (LinesBelow() > 0) LogScrollBy(hwnd, 1);
}

static void ScrollPageUp(HWND hwnd, LPARAM) {
  INT16 t = LogView.topIndex, v = LogView.visibleRows;
  if (t > 0) LogScrollBy(hwnd, static_cast<INT16>(v < t ? -v : -t));
}

static void ScrollPageDown(HWND hwnd, LPARAM) {
  INT16 b = LinesBelow(), v = LogView.visibleRows;
  if (b > 0) LogScrollBy(hwnd, b > v ? v : b);
}

// The view follows the scroll box while it is dragged.
static void ScrollThumbTrack(HWND hwnd, LPARAM lParam) {
  LogScrollBy(hwnd, static_cast<INT16>(static_cast<INT16>(LOWORD(lParam)) - LogView.topIndex));
}

static void ScrollTop(HWND hwnd, LPARAM) {
  if (LogView.topIndex > 0) LogScrollBy(hwnd, static_cast<INT16>(-LogView.topIndex));
}

static void ScrollBottom(HWND hwnd, LPARAM) {
  INT16 b = LinesBelow();
  if (b > 0) LogScrollBy(hwnd, b);
}

typedef void (*SCROLLHANDLER)(HWND, LPARAM);

struct SCROLLROW {
  WPARAM code;
  SCROLLHANDLER handler;
};

// Scroll codes and keys share one table: a key whose code equals a scroll
// code acts as that code.
static const SCROLLROW ScrollTable[] = {
    {SB_LINEUP, ScrollLineUp},     {SB_LINEDOWN, ScrollLineDown},       {SB_PAGEUP, ScrollPageUp},
    {SB_PAGEDOWN, ScrollPageDown}, {SB_THUMBTRACK, ScrollThumbTrack},   {SB_TOP, ScrollTop},
    {SB_BOTTOM, ScrollBottom},     {VK_PRIOR, ScrollPageUp},            {VK_NEXT, ScrollPageDown},
    {VK_END, ScrollBottom},        {VK_HOME, ScrollTop},                {VK_UP, ScrollLineUp},
    {VK_DOWN, ScrollLineDown},
};

LRESULT LogScrollCommand(HWND hwnd, UINT, WPARAM wParam, LPARAM lParam) {
  for (const SCROLLROW& row : ScrollTable) {
    if (row.code == wParam) {
      row.handler(hwnd, lParam);
      break;
    }
  }
  SetScrollPos(MainWindow, SB_VERT, LogView.topIndex, TRUE);
  return 0;
}
