// The host history: read at start-up in the interactive mode, saved when
// the main window closes, shown as numbered items of the Host menu.
#include "shell/history.h"

#include "settings/settings.h"
#include "shell/shell.h"
#include "zotar.h"

// Keeps recent hosts with the newest in slot 0 and mirrors them in the Host menu. HistoryLoad
// fills the slots and calls HistoryAdd with null, which just builds the menu items. The main
// window and its menu must exist by then. HistorySelect takes the host from the chosen item's text
// and posts the Open command.
char HostHistory[HISTORY_SIZE][65];

static const char* const HistoryKeys[HISTORY_SIZE] = {"Host1", "Host2", "Host3", "Host4", "Host5"};

void HistoryLoad() {
  for (int i = 0; i < HISTORY_SIZE; ++i)
    GetPrivateProfileString(SETTINGS_SECTION, HistoryKeys[i], "", HostHistory[i], 64, SETTINGS_FILE);
  HistoryAdd(nullptr);
}

void HistorySave() {
  if (CommandLineMode) return;
  for (int i = 0; i < HISTORY_SIZE; ++i)
    WritePrivateProfileString(SETTINGS_SECTION, HistoryKeys[i], HostHistory[i], SETTINGS_FILE);
}

BOOL HistoryFind(LPCSTR host) {
  if (!host) return FALSE;
  for (int i = 0; i < HISTORY_SIZE; ++i)
    if (lstrcmp(HostHistory[i], host) == 0) return TRUE;
  return FALSE;
}

void HistoryAdd(LPCSTR host) {
  // A host already listed keeps its place; null is never found, so loading goes on.
  if (HistoryFind(host)) return;

  HMENU popup = GetSubMenu(GetMenu(MainWindow), 0);
  int count = GetMenuItemCount(popup);
  // The Host menu starts with four items, so a count below 5 means the separator has not been
  // added yet.
  if (count < 5 && (host || HostHistory[0][0] != '\0')) {
    AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    count = GetMenuItemCount(popup);
  }

  if (host) {
    for (int i = 0; i < HISTORY_SIZE; ++i) RemoveMenu(popup, IDM_HISTORY1 + i, MF_BYCOMMAND);
    // Runs from the end so that each name is copied before its slot is overwritten; the oldest
    // drops out.
    for (int i = HISTORY_SIZE - 1; i > 0; --i) lstrcpy(HostHistory[i], HostHistory[i - 1]);
    lstrcpyn(HostHistory[0], host, sizeof HostHistory[0]);
  }

  for (int i = 0; i < HISTORY_SIZE; ++i) {
    if (HostHistory[i][0] == '\0') continue;
    char item[68];
    // The prefix, such as "&1 ", is three characters long, and HistorySelect skips exactly those.
    int n = wsprintf(item, "&%1d ", i + 1);
    lstrcpyn(item + n, HostHistory[i], sizeof item - n);
    AppendMenu(popup, MF_STRING, IDM_HISTORY1 + i, item);
  }
  DrawMenuBar(MainWindow);
}

LRESULT HistorySelect(HWND hwnd, UINT, WPARAM wParam, LPARAM) {
  HMENU popup = GetSubMenu(GetMenu(hwnd), 0);
  char item[68];
  GetMenuString(popup, wParam, item, sizeof item, MF_BYCOMMAND);
  CheckMenuItem(popup, wParam, MF_BYCOMMAND | MF_CHECKED);
  lstrcpyn(AppSettings.HostName, item + 3, sizeof AppSettings.HostName);
  PostMessage(hwnd, WM_COMMAND, IDM_OPEN, 0);
  return 0;
}
