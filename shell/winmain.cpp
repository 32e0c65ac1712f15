// The entry routine and the creation of the main window.
#include "log/log.h"
#include "messages/messages.h"
#include "net/net.h"
#include "settings/dialogs.h"
#include "settings/settings.h"
#include "shell/history.h"
#include "shell/options.h"
#include "shell/shell.h"
#include "w16ctl3d.h"
#include "w16sock.h"
#include "zotar.h"

// Brings the program up, runs its message loop and shuts it down. WinMain settles the mode first:
// a host name on the command line selects command-line mode, and CreateFrameWindow reads that flag
// to choose which settings to load. Winsock starts once the window exists, so its errors can be
// shown over it. The exits taken after Ctl3dRegister also unregister that library, and WSACleanup
// runs just where WSAStartup succeeded.
HINSTANCE AppInstance;
HWND MainWindow;
HMENU MainMenu;
HCURSOR CurrentCursor;
WORD CommandLineMode;
WORD QueryBusy;
WORD ExitCode;

static WSADATA WinsockData;

static void InitializationFailed(HWND owner) {
  MessageBox(owner, LoadMessageText(IDS_INITFAILED), "Clockwell", MB_OK | MB_ICONHAND);
  Ctl3dUnregister(AppInstance);
}

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show_command) {
  AppInstance = instance;

  // Tested ahead of Ctl3dRegister, so this exit has nothing to unregister.
  if (Ctl3dGetVer() < 0x0200) {
    MessageBox(0, LoadMessageText(IDS_OLDCTL3D), "Clockwell", MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  Ctl3dRegister(AppInstance);
  Ctl3dAutoSubclass(AppInstance);

  // A nonzero previous means an earlier instance has already registered the window class.
  if (previous == 0 && !RegisterFrameClass(AppInstance)) {
    InitializationFailed(0);
    return 0;
  }

  if (ParseCommandLine(command_line)) {
    CommandLineMode = 1;
    show_command = SW_SHOWMINNOACTIVE;
  } else {
    CommandLineMode = 0;
  }
  // A script running the query learns from the exit code whether the time
  // came: a command-line run fails unless ReportTime reports one.
  ExitCode = CommandLineMode ? 1 : 0;

  if (!CreateFrameWindow(AppInstance, show_command)) {
    // MainWindow is 0 if CreateWindow itself failed, but a real owner for the box if a later step
    // did.
    InitializationFailed(MainWindow);
    return ExitCode;
  }
  // The options are for this run, over what the settings file says.
  if (CommandLineMode) ApplyOptions();

  int error = WSAStartup(0x0101, &WinsockData);
  if (error != 0) {
    ShowErrorBox(static_cast<INT16>(error));
    Ctl3dUnregister(AppInstance);
    DestroyWindow(MainWindow);
    return ExitCode;
  }
  // Winsock puts the major version in the low byte: 0x0101 passes, while 0x0001 is version 1.0 and
  // is refused.
  BYTE major = LOBYTE(WinsockData.wVersion);
  BYTE minor = HIBYTE(WinsockData.wVersion);
  if (major < 1 || (major == 1 && minor < 1)) {
    MessageBeep(MB_ICONHAND);
    MessageBox(MainWindow, LoadMessageText(IDS_OLDWINSOCK), "Clockwell", MB_OK | MB_ICONHAND);
    DestroyWindow(MainWindow);
    Ctl3dUnregister(AppInstance);
    WSACleanup();
    return ExitCode;
  }

  // SendMessage returns after the handler has run, so the query is under way before the loop takes
  // its first message.
  if (CommandLineMode) SendMessage(MainWindow, WM_AUTOSTART, 0, 0);

  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }

  WSACleanup();
  Ctl3dUnregister(AppInstance);
  // The loop ends on WM_QUIT, whose wParam carries the code given to PostQuitMessage.
  return static_cast<int>(msg.wParam);
}

// Copies one blank-separated token into `out` (room for `room` characters
// and a terminator); a longer token is cut. Returns the text behind it.
static LPCSTR ScanToken(LPCSTR p, LPSTR out, int room, BOOL* found) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  *found = *p != '\0';
  // Counts stored characters only; p runs on past a cut token, so its tail is not taken for the
  // next one. With room 3, "abcdef 5" stores "abc" and returns " 5".
  int n = 0;
  while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != '\v' && *p != '\f') {
    if (n < room) out[n++] = *p;
    ++p;
  }
  if (*found) out[n] = '\0';
  return p;
}

// Takes "host 3600" as host name and correction text. Null or empty text leaves both settings as
// they were, while blanks alone clear both and give FALSE. Text past 127 characters is dropped.
BOOL ParseCommandLine(LPCSTR command_line) {
  if (!command_line || lstrlen(command_line) == 0) return FALSE;
  char work[128];
  lstrcpyn(work, command_line, sizeof work);

  BOOL have_host = FALSE;
  BOOL have_correction = FALSE;
  LPCSTR rest = ScanToken(work, AppSettings.HostName, sizeof AppSettings.HostName - 1, &have_host);
  if (have_host) ScanToken(rest, AppSettings.CorrectionText, sizeof AppSettings.CorrectionText - 1, &have_correction);

  if (!have_host) AppSettings.HostName[0] = '\0';
  if (!have_correction) AppSettings.CorrectionText[0] = '\0';
  return have_host;
}

ATOM RegisterFrameClass(HINSTANCE instance) {
  RegisterNetClass();
  WNDCLASS wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = FRAMEWNDPROC;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, ZOTAR_ICON);
  // Without a class cursor, Windows does not restore a shape of its own on mouse moves, so the
  // window code decides it.
  wc.hCursor = 0;
  wc.hbrBackground = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  wc.lpszMenuName = ZOTAR_MENU;
  wc.lpszClassName = "Veskorn.Class";
  return RegisterClass(&wc);
}

BOOL CreateFrameWindow(HINSTANCE instance, int show_command) {
  MainWindow = CreateWindow("Veskorn.Class", "Clockwell",
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VSCROLL | WS_MINIMIZEBOX, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, instance, 0);
  if (!MainWindow) return FALSE;

  CurrentCursor = LoadCursor(0, IDC_ARROW);
  MainMenu = GetMenu(MainWindow);
  QueryBusy = 0;

  // Read before the net window is created, since that call takes the timeouts and the retry count.
  INT16 tcp_timeout = ReadStartupSettings();
  MakeHelpPath(instance, HelpPath);
  if (!CreateNetWindow(MainWindow, tcp_timeout, AppSettings.UdpTimeout, AppSettings.UdpRetry)) return FALSE;

  HDC dc = GetDC(MainWindow);
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  // Row height and character width come from the font selected here, and the window size below
  // depends on both.
  LogView.lineHeight = static_cast<INT16>(tm.tmHeight + tm.tmExternalLeading);
  LogView.charWidth = tm.tmAveCharWidth;
  ReleaseDC(MainWindow, dc);

  RECT r;
  GetWindowRect(MainWindow, &r);
  // Room for 80 average characters and 10 rows: a width of 6 gives 480 pixels plus the scroll bar.
  int width = GetSystemMetrics(SM_CXVSCROLL) + 80 * LogView.charWidth;
  int height = GetSystemMetrics(SM_CYCAPTION) + 10 * LogView.lineHeight + GetSystemMetrics(SM_CYMENU);
  MoveWindow(MainWindow, r.left, r.top, width, height, FALSE);

  ShowWindow(MainWindow, show_command);
  UpdateWindow(MainWindow);

  if (CommandLineMode) {
    // A command-line run sets this whatever was stored, and skips the interactive settings and the
    // history.
    AppSettings.UpdateSysTime = 1;
  } else {
    ReadInteractiveSettings();
    HistoryLoad();
  }
  return TRUE;
}
