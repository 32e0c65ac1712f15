// The Setup dialog: host, correction, UDP retry count and timeout, TCP or
// UDP or NTP, and clock setting; OK saves, Open saves and starts a query.
#include "settings/dialogs.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "w16ctl3d.h"
#include "zotar.h"

// Lets the user edit the settings and keeps memory and the settings file in step. SetupCommand
// runs the dialog modally; HOSTDLGPROC fills it through InitSetup and, on OK or Open, stores it
// through SaveSetup. The ID of the button pressed travels back through EndDialog, which is how
// SetupCommand learns that a query is wanted. While the dialog is up, changes to the host and the
// protocol boxes decide which controls are enabled.
static const DLGITEM16 HostBoxItems[] = {
    {"edit", "", IDC_HOST, 0x50830080, 12, 20, 140, 13},
    {"edit", "", IDC_CORRECTION, 0x50810080, 12, 48, 140, 13},
    {"edit", "", IDC_UDPRETRY, 0x50810000, 12, 76, 8, 13},
    {"edit", "", IDC_UDPTIMEOUT, 0x50810000, 86, 76, 22, 13},
    {"button", "&NTP", IDC_NTP, 0x50010003, 114, 76, 38, 13},
    {"button", "Use &TCP protocol connection", IDC_USETCP, 0x50010003, 12, 95, 140, 13},
    {"button", "&Modify your system's date && time", IDC_SETCLOCK, 0x50010003, 12, 108, 140, 13},
    {"button", "OK", IDOK, 0x50010001, 11, 125, 40, 14},
    {"button", "O&pen", IDC_OPEN, 0x50010000, 62, 125, 40, 14},
    {"button", "Cancel", IDCANCEL, 0x50010000, 113, 125, 40, 14},
    {"static", "Enter time correction in seconds (optional)", -1, 0x50020000, 12, 38, 140, 8},
    {"static", "Enter a host name or Internet address", -1, 0x50020000, 12, 10, 140, 8},
    {"static", "UDP retry count", IDC_UDPRETRYLABEL, 0x50020000, 12, 66, 66, 8},
    {"static", "UDP timeout (sec.)", IDC_UDPTIMEOUTLABEL, 0x50020000, 86, 66, 66, 8},
};

// The item count is computed from the array, so a control added there is picked up without a
// change here.
const DLGTEMPLATE16 HostBox = {0x90C800C0, 38, 20, 163, 145, "Setup Clockwell", 8, "Helv",
                               HostBoxItems, static_cast<int>(sizeof HostBoxItems / sizeof HostBoxItems[0])};

LRESULT SetupCommand(HWND hwnd, UINT, WPARAM, LPARAM) {
  DLGPROC proc = MakeProcInstance(HOSTDLGPROC, AppInstance);
  int result = DialogBox(AppInstance, ZOTAR_HOSTBOX, hwnd, proc);
  FreeProcInstance(proc);
  // Posted rather than sent, so the query starts from the message loop after this handler has
  // returned and the dialog is gone.
  if (result == IDC_OPEN) PostMessage(MainWindow, WM_COMMAND, IDM_OPEN, 0);
  return 0;
}

// The UDP boxes and their labels are for UDP only.
static void EnableUdpControls(HWND dlg, BOOL enable) {
  EnableWindow(GetDlgItem(dlg, IDC_UDPRETRY), enable);
  EnableWindow(GetDlgItem(dlg, IDC_UDPTIMEOUT), enable);
  EnableWindow(GetDlgItem(dlg, IDC_UDPRETRYLABEL), enable);
  EnableWindow(GetDlgItem(dlg, IDC_UDPTIMEOUTLABEL), enable);
}

// NTP runs over UDP: with it checked the TCP box has no say, and the UDP
// boxes drive its re-sends.
static void EnableProtocolControls(HWND dlg) {
  // With NTP checked, TCP is greyed and the UDP boxes are live. With NTP clear, the UDP boxes are
  // live just when TCP is clear too. A greyed TCP box keeps its check mark, and SaveSetup still
  // stores it.
  BOOL ntp = IsDlgButtonChecked(dlg, IDC_NTP) != 0;
  EnableWindow(GetDlgItem(dlg, IDC_USETCP), !ntp);
  EnableUdpControls(dlg, ntp || IsDlgButtonChecked(dlg, IDC_USETCP) == 0);
}

static void InitSetup(HWND dlg) {
  SetDlgItemText(dlg, IDC_HOST, AppSettings.HostName);
  SetDlgItemText(dlg, IDC_CORRECTION, AppSettings.CorrectionText);
  SetDlgItemInt(dlg, IDC_UDPRETRY, static_cast<UINT>(AppSettings.UdpRetry), FALSE);
  SetDlgItemInt(dlg, IDC_UDPTIMEOUT, static_cast<UINT>(AppSettings.UdpTimeout), FALSE);
  // UseTCP and UpdateSysTime are read again from the file, so the boxes show the stored choice
  // even if the values in memory were changed for this run. The new values stay in memory after
  // Cancel as well.
  AppSettings.UseTCP =
      static_cast<INT16>(GetPrivateProfileInt(SETTINGS_SECTION, "UseTCP", DEFAULT_USE_TCP, SETTINGS_FILE));
  CheckDlgButton(dlg, IDC_USETCP, AppSettings.UseTCP ? 1 : 0);
  AppSettings.UpdateSysTime =
      static_cast<INT16>(GetPrivateProfileInt(SETTINGS_SECTION, "UpdateSysTime", 0, SETTINGS_FILE));
  CheckDlgButton(dlg, IDC_SETCLOCK, AppSettings.UpdateSysTime ? 1 : 0);
  // Open needs a host to ask; HOSTDLGPROC keeps this up to date while the user types.
  EnableWindow(GetDlgItem(dlg, IDC_OPEN), AppSettings.HostName[0] != '\0');
  CheckDlgButton(dlg, IDC_NTP, AppSettings.UseNTP ? 1 : 0);
  // Has to come after both protocol boxes are set, since it reads their state back from the
  // dialog.
  EnableProtocolControls(dlg);
  char stored[65];
  // The edit box was filled above and keeps the host that was in memory, while memory now takes
  // the one in the file. If the file has no such key, the default hands back the current host. The
  // separate buffer keeps the default string from being overwritten while it is still being read.
  GetPrivateProfileString(SETTINGS_SECTION, "TimeServer", AppSettings.HostName, stored, sizeof stored, SETTINGS_FILE);
  lstrcpy(AppSettings.HostName, stored);
}

static void SaveSetup(HWND dlg) {
  // The limits here, 64 and 40, are each one below the size of the array in APPSETTINGS.
  GetDlgItemText(dlg, IDC_HOST, AppSettings.HostName, 64);
  GetDlgItemText(dlg, IDC_CORRECTION, AppSettings.CorrectionText, 40);
  BOOL translated;
  // The FALSE asks for an unsigned number. An empty box, or text that is not a number, clears
  // translated and leads to the default.
  UINT value = GetDlgItemInt(dlg, IDC_UDPTIMEOUT, &translated, FALSE);
  if (translated) {
    AppSettings.UdpTimeout = static_cast<INT16>(value);
  } else {
    AppSettings.UdpTimeout = DEFAULT_UDP_TIMEOUT;
    // The default is also put into the box, because the file entry is written further down from
    // the box's text, not from AppSettings. Without this, memory would hold 192 and the file the
    // rejected text.
    SetDlgItemInt(dlg, IDC_UDPTIMEOUT, DEFAULT_UDP_TIMEOUT, FALSE);
  }
  value = GetDlgItemInt(dlg, IDC_UDPRETRY, &translated, FALSE);
  if (translated) {
    AppSettings.UdpRetry = static_cast<INT16>(value);
  } else {
    AppSettings.UdpRetry = DEFAULT_UDP_RETRY;
    SetDlgItemInt(dlg, IDC_UDPRETRY, DEFAULT_UDP_RETRY, FALSE);
  }
  AppSettings.UseTCP = static_cast<INT16>(IsDlgButtonChecked(dlg, IDC_USETCP));
  WritePrivateProfileString(SETTINGS_SECTION, "UseTCP", AppSettings.UseTCP ? "1" : "0", SETTINGS_FILE);
  AppSettings.UpdateSysTime = static_cast<INT16>(IsDlgButtonChecked(dlg, IDC_SETCLOCK));
  WritePrivateProfileString(SETTINGS_SECTION, "UpdateSysTime", AppSettings.UpdateSysTime ? "1" : "0", SETTINGS_FILE);
  WritePrivateProfileString(SETTINGS_SECTION, "TimeServer", AppSettings.HostName, SETTINGS_FILE);
  WritePrivateProfileString(SETTINGS_SECTION, "AddSeconds", AppSettings.CorrectionText, SETTINGS_FILE);
  char text[25];
  // Read only after the numbers were checked above, so a box that held no number now yields its
  // default.
  GetDlgItemText(dlg, IDC_UDPRETRY, text, sizeof text);
  WritePrivateProfileString(SETTINGS_SECTION, "UDPRetry", text, SETTINGS_FILE);
  GetDlgItemText(dlg, IDC_UDPTIMEOUT, text, sizeof text);
  WritePrivateProfileString(SETTINGS_SECTION, "UDPTimeout", text, SETTINGS_FILE);
  AppSettings.UseNTP = static_cast<INT16>(IsDlgButtonChecked(dlg, IDC_NTP));
  WritePrivateProfileString(SETTINGS_SECTION, "UseNTP", AppSettings.UseNTP ? "1" : "0", SETTINGS_FILE);
}

// Returning TRUE marks a message as handled; FALSE leaves it to the dialog manager's default
// handling.
BOOL HOSTDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SYSCOLORCHANGE:
      Ctl3dColorChange();
      return TRUE;
    case WM_INITDIALOG:
      InitSetup(dlg);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
        case IDC_OPEN:
          SaveSetup(dlg);
          // Passes on IDOK or IDC_OPEN, and SetupCommand tells the two apart.
          EndDialog(dlg, wParam);
          return TRUE;
        case IDCANCEL:
          // Leaves without SaveSetup, so the file is untouched.
          EndDialog(dlg, IDCANCEL);
          return TRUE;
        case IDC_HOST:
          // A 16-bit WM_COMMAND carries the notification code in the high word of lParam and the
          // control's window handle in the low word.
          if (HIWORD(lParam) == EN_CHANGE) {
            HWND box = static_cast<HWND>(LOWORD(lParam));
            EnableWindow(GetDlgItem(dlg, IDC_OPEN), SendMessage(box, WM_GETTEXTLENGTH, 0, 0) != 0);
          }
          return TRUE;
        case IDC_USETCP:
        case IDC_NTP:
          EnableProtocolControls(dlg);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
