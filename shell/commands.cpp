// Window commands and menu state: closing, the Host popup during a query,
// focus and the cursor.
#include "log/log.h"
#include "messages/messages.h"
#include "net/net.h"
#include "settings/settings.h"
#include "shell/commands.h"
#include "shell/history.h"
#include "shell/shell.h"
#include "zotar.h"

// Handles closing, menu greying, focus and the cursor for the main window. Exit goes through
// WM_CLOSE, so it meets the same question as the window's close box. An active socket or query
// makes OnFrameClose ask first, and Cancel is the default answer.
LRESULT ExitCommand(HWND hwnd, UINT, WPARAM, LPARAM) {
  SendMessage(hwnd, WM_CLOSE, 0, 0);
  return 0;
}

LRESULT OnFrameClose(HWND hwnd, UINT, WPARAM, LPARAM) {
  // A command-line run closes without asking.
  if (!CommandLineMode && (TimeSocket != INVALID_SOCKET || QueryBusy)) {
    char text[128];
    lstrcpyn(text, LoadMessageText(IDS_ACTIVESOCKET), sizeof text);
    MessageBeep(MB_ICONEXCLAMATION);
    if (MessageBox(hwnd, text, "Clockwell", MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONEXCLAMATION) != IDOK) return 0;
  }
  HistorySave();
  SendMessage(NetWindow, WM_CLOSE, 0, 0);
  LogFreeLines(LogView.firstLine);
  // Cleared together with the count, so nothing reaches the freed lines while the window is being
  // destroyed.
  LogView.firstLine = 0;
  LogView.lineCount = 0;
  DestroyWindow(hwnd);
  return 0;
}

LRESULT OnInitMenuPopup(HWND hwnd, UINT, WPARAM, LPARAM lParam) {
  // The high word is nonzero for the system menu; the low word is the popup's position, and 0 is
  // Host.
  if (HIWORD(lParam) != 0) {
    HMENU system = GetSystemMenu(hwnd, FALSE);
    EnableMenuItem(system, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(system, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
  }
  if (LOWORD(lParam) != 0) return 0;
  UINT busy = QueryBusy ? MF_GRAYED : MF_ENABLED;
  EnableMenuItem(MainMenu, IDM_OPEN,
                 MF_BYCOMMAND | (AppSettings.HostName[0] == '\0' || QueryBusy ? MF_GRAYED : MF_ENABLED));
  EnableMenuItem(MainMenu, IDM_SETUP, MF_BYCOMMAND | busy);
  for (int slot = 0; slot < HISTORY_SIZE; ++slot)
    if (HostHistory[slot][0] != '\0') EnableMenuItem(MainMenu, IDM_HISTORY1 + slot, MF_BYCOMMAND | busy);
  return 0;
}

LRESULT OnFrameActivate(HWND, UINT, WPARAM wParam, LPARAM lParam) {
  // A nonzero high word means the window is minimized, and then the focus is left alone.
  if (wParam != 0 && HIWORD(lParam) == 0) SetFocus(MainWindow);
  return 0;
}

LRESULT OnFrameMouseMove(HWND, UINT, WPARAM, LPARAM) {
  SetCursor(CurrentCursor);
  return 0;
}
