// The main window's procedure and its two dispatch tables.
#include "log/log.h"
#include "net/net.h"
#include "settings/dialogs.h"
#include "shell/commands.h"
#include "shell/history.h"
#include "shell/shell.h"
#include "zotar.h"

// Routes the main window's messages by table lookup. FRAMEWNDPROC searches the message table, and
// its WM_COMMAND row leads to DispatchFrameCommand, which searches the second table by command ID.
// Whatever has no row goes to DefWindowProc. A handler therefore needs just the common signature
// and a row here.
typedef LRESULT (*FRAMEHANDLER)(HWND, UINT, WPARAM, LPARAM);

struct FRAMEROW {
  UINT number;
  FRAMEHANDLER handler;
};

static const FRAMEROW FrameMessageTable[] = {
    {WM_ACTIVATE, OnFrameActivate},
    {WM_CLOSE, OnFrameClose},
    {WM_COMMAND, DispatchFrameCommand},
    {WM_CREATE, OnFrameCreate},
    {WM_DESTROY, OnFrameDestroy},
    {WM_MOUSEMOVE, OnFrameMouseMove},
    {WM_PAINT, LogPaint},
    {WM_AUTOSTART, OnAutoStart},
    {WM_INITMENUPOPUP, OnInitMenuPopup},
    {WM_SIZE, LogResize},
    {WM_VSCROLL, LogScrollCommand},
    {WM_KEYDOWN, LogScrollCommand},
};

// The history items share one handler, which tells them apart by the ID in wParam.
static const FRAMEROW FrameCommandTable[] = {
    {IDM_OPEN, OnOpen},
    {IDM_SETUP, SetupCommand},
    {IDM_EXIT, ExitCommand},
    {IDM_ABOUT, AboutCommand},
    {IDM_HELPINDEX, HelpIndexCommand},
    {IDM_HISTORY1, HistorySelect},
    {IDM_HISTORY1 + 1, HistorySelect},
    {IDM_HISTORY1 + 2, HistorySelect},
    {IDM_HISTORY1 + 3, HistorySelect},
    {IDM_HISTORY5, HistorySelect},
};

LRESULT FRAMEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  for (const FRAMEROW& row : FrameMessageTable)
    if (row.number == msg) return row.handler(hwnd, msg, wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT DispatchFrameCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  for (const FRAMEROW& row : FrameCommandTable)
    if (row.number == wParam) return row.handler(hwnd, msg, wParam, lParam);
  return DefWindowProc(hwnd, WM_COMMAND, wParam, lParam);
}

LRESULT OnFrameCreate(HWND, UINT, WPARAM, LPARAM) { return 0; }

LRESULT OnFrameDestroy(HWND, UINT, WPARAM, LPARAM) {
  // Ends the message loop, with ExitCode as the task's result.
  PostQuitMessage(ExitCode);
  return 0;
}

// A null text gives the bare program name.
void SetFrameTitle(LPCSTR text) {
  char title[128];
  lstrcpy(title, "Clockwell");
  if (text) {
    lstrcat(title, " - ");
    // "Clockwell - " is 12 characters, so a text of up to 115 fits with its null in 128 bytes; a
    // longer one is left out whole.
    if (lstrlen(title) + lstrlen(text) < 128) lstrcat(title, text);
  }
  SetWindowText(MainWindow, title);
}

void RepaintFrame() { InvalidateRect(MainWindow, nullptr, TRUE); }
