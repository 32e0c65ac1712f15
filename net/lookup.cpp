// Lookup and connection: from the service reply to a socket that connects
// (TCP) or is connected (UDP) to the host's time service.
#include "log/log.h"
#include "messages/messages.h"
#include "net/net.h"
#include "net/ntp.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "zotar.h"

// The host entry of a dotted address, wholly inside LookupBuffer: the entry,
// then its address list, then the address.
void MakeHostEntry(DWORD address) {
  char* buffer = LookupBuffer;
  for (int i = 0; i < MAXGETHOSTSTRUCT; ++i) buffer[i] = 0;
  hostent* entry = reinterpret_cast<hostent*>(buffer);
  char** list = reinterpret_cast<char**>(buffer + sizeof(hostent));
  char* bytes = buffer + sizeof(hostent) + sizeof(char*);
  const char* from = reinterpret_cast<const char*>(&address);
  for (int i = 0; i < 4; ++i) bytes[i] = from[i];
  list[0] = bytes;
  entry->h_addr_list = list;
}

// A lookup that failed is over: neither the watchdog nor a time-out already
// queued for it may report it again while its box is up.
static void LookupFailed() {
  StopQueryTimer();
  LookupTask = 0;
}

// Selects the connection event on the time socket; when that fails, the
// query ends with the error's box and false is returned.
BOOL SelectConnect() {
  if (WSAAsyncSelect(TimeSocket, NetWindow, WM_NET_CONNECT, FD_CONNECT) != SOCKET_ERROR) return TRUE;
  int select_error = WSAGetLastError();
  StopQueryTimer();
  ShowErrorBox(static_cast<INT16>(select_error));
  FinishQuery();
  return FALSE;
}

LRESULT OnServiceReply(HWND, UINT, WPARAM wParam, LPARAM lParam) {
  if (wParam != LookupTask) return 0;
  INT16 error = static_cast<INT16>(WSAGETASYNCERROR(lParam));
  if (error == WSANO_DATA && AppSettings.UseNTP) {
    // A services database without an "ntp" entry: the well-known port.
    ServicePort = NTP_PORT;
  } else if (error != 0) {
    LookupFailed();
    ReportError(IDS_NOSERVICE, error);
    FinishQuery();
    return 0;
  } else {
    const servent* service = reinterpret_cast<const servent*>(LookupBuffer);
    ServicePort = ntohs(static_cast<WORD>(service->s_port));
  }

  DWORD address = inet_addr(QueryHost);
  if (address != INADDR_NONE && AppSettings.AddressFamily != 6) {
    MakeHostEntry(address);
    PostMessage(NetWindow, WM_NET_HOST, LookupTask, 0);
    return 0;
  }
  // A name, an IPv6 address, or a dotted address when only IPv6 is allowed:
  // every address of the host, tried in turn.
  StartAddressLookup();
  return 0;
}

LRESULT OnHostReply(HWND, UINT, WPARAM wParam, LPARAM lParam) {
  if (wParam != LookupTask) return 0;
  INT16 error = static_cast<INT16>(WSAGETASYNCERROR(lParam));
  if (error != 0) {
    LookupFailed();
    ReportError(IDS_BADHOST, error);
    FinishQuery();
    return 0;
  }
  if (AddressWalk) {
    OnAddressReply();
    return 0;
  }
  LookupTask = 0;

  TimeSocket = socket(AF_INET, AppSettings.UseTCP ? SOCK_STREAM : SOCK_DGRAM, 0);
  if (TimeSocket == INVALID_SOCKET) {
    QueryState = QS_FAILED;
    ReportError(IDS_NOSOCKET, static_cast<INT16>(WSAGetLastError()));
    FinishQuery();
    return 0;
  }
  INT16 debug = 1;
  setsockopt(TimeSocket, SOL_SOCKET, SO_DEBUG, reinterpret_cast<const char*>(&debug), sizeof debug);

  if (!AppSettings.UseTCP) {
    sockaddr_in local;
    char* raw = reinterpret_cast<char*>(&local);
    for (unsigned i = 0; i < sizeof local; ++i) raw[i] = 0;
    local.sin_family = AF_INET;
    local.sin_port = htons(0);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(TimeSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == SOCKET_ERROR) {
      int bind_error = WSAGetLastError();
      StopQueryTimer();
      ReportError(IDS_NOBIND, static_cast<INT16>(bind_error));
      FinishQuery();
      return 0;
    }
  }

  const hostent* entry = reinterpret_cast<const hostent*>(LookupBuffer);
  sockaddr_in remote;
  char* raw = reinterpret_cast<char*>(&remote);
  for (unsigned i = 0; i < sizeof remote; ++i) raw[i] = 0;
  remote.sin_family = AF_INET;
  remote.sin_port = htons(ServicePort);
  const char* first = entry->h_addr_list[0];
  char* to = reinterpret_cast<char*>(&remote.sin_addr);
  for (int i = 0; i < 4; ++i) to[i] = first[i];

  LogQueryLine("Trying %s...", QueryHost);

  QueryState = QS_CONNECT;
  if (!SelectConnect()) return 0;
  if (connect(TimeSocket, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == SOCKET_ERROR) {
    int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK) {
      if (!SelectConnect()) return 0;
    } else {
      QueryState = QS_FAILED;
      closesocket(TimeSocket);
      TimeSocket = INVALID_SOCKET;
      ReportError(IDS_NOCONNECT, static_cast<INT16>(error));
      FinishQuery();
      return 0;
    }
  }
  if (!AppSettings.UseTCP) PostMessage(NetWindow, WM_NET_CONNECT, TimeSocket, FD_CONNECT);
  return 0;
}
