// The About box and the help file.
#include "settings/dialogs.h"
#include "shell/shell.h"
#include "w16ctl3d.h"
#include "zotar.h"

// Runs the About box and opens the help file. AboutCommand shows the dialog described by AboutBox
// modally, and ABOUTDLGPROC answers its messages until a button ends it. For help, MakeHelpPath
// turns the module's own path into the help file's path in a caller's buffer, and HelpIndexCommand
// passes HelpPath to WinHelp as it stands.
char HelpPath[260];

static const DLGITEM16 AboutBoxItems[] = {
    {"button", "OK", IDOK, 0x50030001, 80, 42, 40, 14},
    {"static", ZOTAR_ICON, -1, 0x50000003, 10, 10, 18, 20},
    {"static", "", -1, 0x50000004, 9, 9, 20, 21},
    {"static", "Clockwell 1.0.1 for Windows Sockets", -1, 0x50020001, 30, 10, 171, 10},
    {"static", "Copyright the Clockwell developers", -1, 0x50020001, 30, 20, 171, 10},
    {"static", "All rights reserved.", -1, 0x50020001, 30, 30, 171, 10},
};

const DLGTEMPLATE16 AboutBox = {0x90C800C0, 30, 60, 200, 60, "About Clockwell", 8, "Helv",
                                AboutBoxItems, static_cast<int>(sizeof AboutBoxItems / sizeof AboutBoxItems[0])};

LRESULT AboutCommand(HWND hwnd, UINT, WPARAM, LPARAM) {
  DLGPROC proc = MakeProcInstance(ABOUTDLGPROC, AppInstance);
  DialogBox(AppInstance, ZOTAR_ABOUTBOX, hwnd, proc);
  // DialogBox returns once the dialog has ended, so nothing calls through the instance thunk any
  // more.
  FreeProcInstance(proc);
  return 0;
}

BOOL ABOUTDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_SYSCOLORCHANGE:
      Ctl3dColorChange();
      return TRUE;
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      // IDCANCEL also arrives for the Esc key, though the box has no Cancel button.
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(dlg, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

LRESULT HelpIndexCommand(HWND hwnd, UINT, WPARAM, LPARAM) {
  WinHelp(hwnd, HelpPath, HELP_INDEX, 0);
  return 0;
}

// The help file lies beside the executable, whatever the executable's name.
void MakeHelpPath(HINSTANCE instance, LPSTR path) { HelpPathFromModule(path, GetModuleFileName(instance, path, 260)); }

// Turns the module's path of `n` characters into the help file's path.
void HelpPathFromModule(LPSTR path, int n) {
  // With no separator in the path, or with n = 0, cut stays 0 and the bare file name is left.
  int cut = 0;
  for (int i = n; i >= 1; --i) {
    char c = path[i - 1];
    if (c == '/' || c == '\\' || c == ':') {
      // The separator itself is kept: "C:\APP\X.EXE" has n = 12 and its last backslash at index 6,
      // so cut is 7 and the result is "C:\APP\VESKORN.HLP".
      cut = i;
      break;
    }
  }
  path[cut] = '\0';
  // The name takes 11 characters and a null, and 248 + 12 just fills the 260-byte buffer.
  if (cut <= 248) lstrcat(path, "VESKORN.HLP");
  else lstrcat(path, "?");
}
