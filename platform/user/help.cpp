// WinHelp: the display's help viewer shows the file; a missing file is the
// viewer's to report.
#include <string>

#include "display/display.h"
#include "user/window.h"

BOOL WinHelp(HWND hwnd, LPCSTR file, UINT command, DWORD) {
  if (!file) return FALSE;
  w16::TheDisplay().Help(hwnd, std::string(file), command);
  return TRUE;
}
