// The query lifecycle: the network window, the start of a query, its stop,
// the orderly close of its socket, and the end of every query.
#include "log/log.h"
#include "messages/messages.h"
#include "net/net.h"
#include "net/ntp.h"
#include "settings/settings.h"
#include "shell/history.h"
#include "shell/shell.h"
#include "w16crt.h"
#include "zotar.h"

using namespace w16crt;

typedef LRESULT (*NETHANDLER)(HWND, UINT, WPARAM, LPARAM);

struct NETROW {
  UINT message;
  NETHANDLER handler;
};

static const NETROW NetMessageTable[] = {
    {WM_NET_SERVICE, OnServiceReply}, {WM_NET_HOST, OnHostReply}, {WM_NET_CONNECT, OnConnectEvent},
    {WM_NET_DATA, OnDataEvent},       {WM_TIMER, OnQueryTimer},   {WM_CLOSE, OnNetClose},
    {WM_DESTROY, OnNetDestroy},
};

BOOL RegisterNetClass() {
  WNDCLASS wc;
  wc.style = 0;
  wc.lpfnWndProc = NetWndProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = AppInstance;
  wc.hIcon = 0;
  wc.hCursor = 0;
  wc.hbrBackground = 0;
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = "Veskorn.NetWindow";
  return RegisterClass(&wc) != 0;
}

BOOL CreateNetWindow(HWND main_window, INT16 tcp_timeout, INT16, INT16) {
  (void)main_window;  // MainWindow is the owner of every box and the window of the log
  WatchdogSeconds = tcp_timeout > 65 ? 65 : tcp_timeout;
  TimerSeconds = 0;
  TimeValue = 0;
  TimeReceived = FALSE;
  TimeSocket = INVALID_SOCKET;
  LookupTask = 0;
  NetWindow = CreateWindow("Veskorn.NetWindow", nullptr, WS_CHILD, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, MainWindow, 0, AppInstance, nullptr);
  return NetWindow != 0;
}

LRESULT NetWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  for (const NETROW& row : NetMessageTable)
    if (row.message == msg) return row.handler(hwnd, msg, wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT OnOpen(HWND, UINT, WPARAM, LPARAM) {
  SetFrameTitle(nullptr);
  HistoryAdd(AppSettings.HostName);
  QueryBusy = 1;
  CurrentCursor = LoadCursor(0, IDC_WAIT);
  SetCursor(CurrentCursor);
  LogFreeLines(LogView.firstLine);
  LogView.firstLine = 0;
  LogView.lineCount = 0;
  LogSetTopLine(0);
  StartQuery(AppSettings.HostName);
  // A command-line query that has already ended has closed the window.
  if (IsWindow(MainWindow)) RepaintFrame();
  return 0;
}

LRESULT OnAutoStart(HWND, UINT, WPARAM, LPARAM) {
  PostMessage(MainWindow, WM_COMMAND, IDM_OPEN, 0);
  return 0;
}

// A port given for the run stands for the service entry: its reply comes
// at once, matching no lookup, as a dotted address's host entry does.
static void UseGivenPort(WORD port) {
  for (int i = 0; i < MAXGETHOSTSTRUCT; ++i) LookupBuffer[i] = 0;
  servent* service = reinterpret_cast<servent*>(LookupBuffer);
  service->s_port = static_cast<INT16>(htons(port));
  LookupTask = 0;
  PostMessage(NetWindow, WM_NET_SERVICE, 0, 0);
}

void StartQuery(LPCSTR host) {
  CorrectionSeconds = AppSettings.CorrectionText[0] ? atol(AppSettings.CorrectionText) : 0;
  TimeValue = 0;
  TimeReceived = FALSE;
  NtpReset();
  // NTP runs over UDP: every step from here takes the UDP road.
  if (AppSettings.UseNTP) AppSettings.UseTCP = 0;
  TimerSeconds = WatchdogSeconds;
  QueryState = QS_CONNECT;
  AddressWalk = FALSE;
  CurrentAddress = nullptr;
  lstrcpyn(QueryHost, host, sizeof QueryHost);
  LogReset();

  if (!ArmTimer(TimerSeconds)) {
    FinishQuery();
    return;
  }

  HDC dc = GetDC(MainWindow);
  LogPrint(dc, 1, 0, "Resolving %s...", QueryHost);
  ReleaseDC(MainWindow, dc);

  QueryState = QS_SERVICE;
  if (AppSettings.Port != 0) {
    UseGivenPort(AppSettings.Port);
    return;
  }
  LookupTask = WSAAsyncGetServByName(NetWindow, WM_NET_SERVICE, AppSettings.UseNTP ? "ntp" : "time",
                                     AppSettings.UseTCP ? "tcp" : "udp", LookupBuffer, MAXGETHOSTSTRUCT);
  if (LookupTask == 0) {
    // Nothing is pending: the query ends here rather than waiting for a
    // watchdog that may never fire.
    int error = WSAGetLastError();
    StopQueryTimer();
    ReportError(IDS_NOSERVICE, static_cast<INT16>(error));
    FinishQuery();
  }
}

void StopQuery() {
  StopQueryTimer();
  if (LookupTask != 0) {
    CancelLookup(LookupTask);
    // A reply or time-out still queued for this query then matches nothing.
    LookupTask = 0;
  }
  if (TimeSocket != INVALID_SOCKET) CloseTimeSocket(TimeSocket);
}

// A failure stops the timer before its box is shown: the box's own loop
// would otherwise let the watchdog report the same failure a second time.
void StopQueryTimer() {
  if (TimerSeconds != 0) {
    TimerSeconds = 0;
    KillTimer(NetWindow, QUERY_TIMER);
  }
}

void CancelLookup(HANDLE task) {
  if (task == 0) return;
  if (WSACancelAsyncRequest(task) == SOCKET_ERROR) {
    int error = WSAGetLastError();
    if (error != WSAEALREADY && error != WSAEINVAL) ReportError(IDS_NOCANCEL, static_cast<INT16>(error));
  }
}

void CloseTimeSocket(SOCKET s) {
  if (s == INVALID_SOCKET) return;
  // A socket whose connection was refused or never completed has nothing to
  // shut down and nothing to drain: that is no second failure to report.
  BOOL connected = TRUE;
  if (shutdown(s, 1) == SOCKET_ERROR) {
    int error = WSAGetLastError();
    if (error == WSAENOTCONN) connected = FALSE;
    else ReportError(IDS_NOSHUTDOWN, static_cast<INT16>(error));
  }
  QueryState = QS_CLOSING;
  // What the drain reads is thrown away, so a datagram too long for its
  // buffer is just more of it, and a peer that reset or refused has nothing
  // left to send: neither is a failure of the query that is ending.
  char drain[80];
  for (int rounds = 0; connected && rounds < 1000; ++rounds) {
    int n = recv(s, drain, sizeof drain, 0);
    if (n > 0) continue;
    if (n == SOCKET_ERROR) {
      int error = WSAGetLastError();
      if (error == WSAEMSGSIZE) continue;
      if (error != WSAEWOULDBLOCK && error != WSAECONNRESET && error != WSAECONNREFUSED)
        ReportError(IDS_NOSHUTDOWN, static_cast<INT16>(error));
    }
    break;
  }
  WSAAsyncSelect(s, NetWindow, 0, 0);
  closesocket(s);
  TimeSocket = INVALID_SOCKET;
}

void LogQueryLine(LPCSTR format, LPCSTR text) {
  HDC dc = GetDC(MainWindow);
  LogPrint(dc, -1, 0, format, text);
  ReleaseDC(MainWindow, dc);
}

void FinishQuery() {
  StopQuery();
  if (!IsWindow(MainWindow)) return;  // a second end after a command-line close
  LogPublish(&LogView.firstLine, &LogView.lineCount);
  SetFrameTitle(AppSettings.HostName);
  LogSetTopLine(0);
  LogUpdateScrollBar();
  RepaintFrame();
  QueryBusy = 0;
  CurrentCursor = LoadCursor(0, IDC_ARROW);
  SetCursor(CurrentCursor);
  for (int slot = 0; slot < HISTORY_SIZE; ++slot) {
    if (HostHistory[slot][0] == '\0') continue;
    MainMenu = GetMenu(MainWindow);
    CheckMenuItem(GetSubMenu(MainMenu, 0), IDM_HISTORY1 + slot, MF_BYCOMMAND | MF_UNCHECKED);
    EnableMenuItem(MainMenu, IDM_HISTORY1 + slot, MF_BYCOMMAND | MF_ENABLED);
  }
  if (CommandLineMode) SendMessage(MainWindow, WM_CLOSE, 0, 0);
}

LRESULT OnNetClose(HWND, UINT, WPARAM, LPARAM) {
  StopQuery();
  return 0;
}

LRESULT OnNetDestroy(HWND, UINT, WPARAM, LPARAM) {
  PostQuitMessage(ExitCode);
  return 0;
}
