// The address walk: every address of the host, of the families the settings
// allow, in the resolver's order, tried one at a time. Each try has its own
// "Trying" line and its own watchdog; a try that is refused or cannot reach
// its address gives way to the next, and only the last one's failure is
// reported.
#include "log/log.h"
#include "messages/messages.h"
#include "net/net.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "zotar.h"

// The hints' family for the AddressFamily setting: 4 or 6 restricts, any
// other value asks for both.
static int HintFamily() {
  if (AppSettings.AddressFamily == 4) return AF_INET;
  if (AppSettings.AddressFamily == 6) return AF_INET6;
  return AF_UNSPEC;
}

static int SocketType() { return AppSettings.UseTCP ? SOCK_STREAM : SOCK_DGRAM; }

static void Zero(void* p, unsigned size) {
  char* raw = static_cast<char*>(p);
  for (unsigned i = 0; i < size; ++i) raw[i] = 0;
}

void StartAddressLookup() {
  addrinfo hints;
  Zero(&hints, sizeof hints);
  hints.ai_family = HintFamily();
  hints.ai_socktype = SocketType();
  AddressWalk = TRUE;
  CurrentAddress = nullptr;
  QueryState = QS_HOST;
  LookupTask = WSAAsyncGetAddrInfo(NetWindow, WM_NET_HOST, QueryHost, nullptr, &hints, AddressBuffer,
                                   MAXGETADDRINFOSTRUCT);
  if (LookupTask == 0) {
    // Nothing is pending: neither the watchdog nor a queued time-out may
    // report this failure again while its box is up.
    int start_error = WSAGetLastError();
    StopQueryTimer();
    ReportError(IDS_BADHOST, static_cast<INT16>(start_error));
    FinishQuery();
  }
}

// Called by OnHostReply once the addresses have come without an error.
void OnAddressReply() {
  LookupTask = 0;
  CurrentAddress = reinterpret_cast<const addrinfo*>(AddressBuffer);
  TryAddress();
}

// Errors after which another address of the host may still answer.
static BOOL AnotherMayAnswer(INT16 error) {
  switch (error) {
    case WSAECONNREFUSED:
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
    case WSAETIMEDOUT:
    case WSAENETDOWN:
    case WSAEADDRNOTAVAIL:
    case WSAEAFNOSUPPORT:
      return TRUE;
    default:
      return FALSE;
  }
}

// After a failed try: when the error allows it and another address is left,
// logs the error, closes the try's socket and starts the next try.
BOOL NextAddressAfter(INT16 error) {
  if (!AddressWalk || !CurrentAddress || !CurrentAddress->ai_next || !AnotherMayAnswer(error)) return FALSE;
  LogQueryLine("%s", LoadMessageText(error));
  if (TimeSocket != INVALID_SOCKET) CloseTimeSocket(TimeSocket);
  CurrentAddress = CurrentAddress->ai_next;
  TryAddress();
  return TRUE;
}

// The watchdog, anew for each try: the connect time-out is per address.
static BOOL ArmTryWatchdog() {
  StopQueryTimer();
  TimerSeconds = WatchdogSeconds;
  return ArmTimer(TimerSeconds);
}

// Binds a datagram socket to any local address and port of its family.
static BOOL BindAnyLocal(SOCKET s, int family) {
  if (family == AF_INET6) {
    sockaddr_in6 local;
    Zero(&local, sizeof local);
    local.sin6_family = AF_INET6;
    local.sin6_port = htons(0);
    return bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != SOCKET_ERROR;
  }
  sockaddr_in local;
  Zero(&local, sizeof local);
  local.sin_family = AF_INET;
  local.sin_port = htons(0);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  return bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != SOCKET_ERROR;
}

// The current address as the remote end: its family's socket address with
// the service's port.
static int RemoteAddress(sockaddr_storage* remote) {
  Zero(remote, sizeof *remote);
  unsigned length = CurrentAddress->ai_addrlen;
  if (length > sizeof *remote) length = sizeof *remote;
  const char* from = reinterpret_cast<const char*>(CurrentAddress->ai_addr);
  char* to = reinterpret_cast<char*>(remote);
  for (unsigned i = 0; i < length; ++i) to[i] = from[i];
  if (CurrentAddress->ai_family == AF_INET6)
    reinterpret_cast<sockaddr_in6*>(remote)->sin6_port = htons(ServicePort);
  else
    reinterpret_cast<sockaddr_in*>(remote)->sin_port = htons(ServicePort);
  return static_cast<int>(length);
}

// A try that failed before its connection event: the next address, or the
// report of this failure.
static void TryFailed(INT16 message, INT16 error) {
  if (NextAddressAfter(error)) return;
  QueryState = QS_FAILED;
  StopQueryTimer();
  if (TimeSocket != INVALID_SOCKET) {
    closesocket(TimeSocket);
    TimeSocket = INVALID_SOCKET;
  }
  ReportError(message, error);
  FinishQuery();
}

void TryAddress() {
  int family = CurrentAddress->ai_family;
  char text[NI_MAXHOST];
  if (getnameinfo(CurrentAddress->ai_addr, static_cast<int>(CurrentAddress->ai_addrlen), text, sizeof text, nullptr,
                  0, NI_NUMERICHOST) != 0)
    lstrcpyn(text, QueryHost, sizeof text);
  LogQueryLine("Trying %s...", text);
  QueryState = QS_CONNECT;
  if (!ArmTryWatchdog()) {
    FinishQuery();
    return;
  }

  TimeSocket = socket(family, SocketType(), 0);
  if (TimeSocket == INVALID_SOCKET) {
    TryFailed(IDS_NOSOCKET, static_cast<INT16>(WSAGetLastError()));
    return;
  }
  INT16 debug = 1;
  setsockopt(TimeSocket, SOL_SOCKET, SO_DEBUG, reinterpret_cast<const char*>(&debug), sizeof debug);
  if (!AppSettings.UseTCP && !BindAnyLocal(TimeSocket, family)) {
    TryFailed(IDS_NOBIND, static_cast<INT16>(WSAGetLastError()));
    return;
  }
  sockaddr_storage remote;
  int length = RemoteAddress(&remote);

  if (!SelectConnect()) return;
  if (connect(TimeSocket, reinterpret_cast<const sockaddr*>(&remote), length) == SOCKET_ERROR) {
    int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) {
      TryFailed(IDS_NOCONNECT, static_cast<INT16>(error));
      return;
    }
  }
  if (!AppSettings.UseTCP) PostMessage(NetWindow, WM_NET_CONNECT, TimeSocket, FD_CONNECT);
}
