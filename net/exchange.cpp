// Exchange and close: the connection event, the UDP request, the reply,
// and the close that reports the time.
#include "log/log.h"
#include "messages/messages.h"
#include "net/net.h"
#include "net/ntp.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "timeresult/timeresult.h"
#include "zotar.h"

// The reply as it comes in: over TCP its four bytes may take several reads.
static BYTE ReplyBytes[4];
static INT16 ReplyCount;

// A line of the log about a notification that should not have come.
static void LogUnexpectedEvent(LPCSTR format, int value) {
  HDC dc = GetDC(MainWindow);
  LogPrint(dc, -1, 0, format, value);
  ReleaseDC(MainWindow, dc);
}

// A selection of notifications that failed ends the query with its error's
// box.
static void SelectFailed() {
  QueryState = QS_FAILED;
  ShowErrorBox(static_cast<INT16>(WSAGetLastError()));
  FinishQuery();
}

LRESULT OnConnectEvent(HWND hwnd, UINT, WPARAM wParam, LPARAM lParam) {
  if (QueryState != QS_CONNECT) return 0;
  INT16 error = static_cast<INT16>(WSAGETSELECTERROR(lParam));
  if (error != 0) {
    // In a walk, the outcome of an earlier try's socket is no longer news.
    if (AddressWalk && wParam != TimeSocket) return 0;
    if (NextAddressAfter(error)) return 0;
    QueryState = QS_FAILED;
    ReportError(IDS_NOCONNECT, error);
    FinishQuery();
    return 0;
  }
  WORD event = WSAGETSELECTEVENT(lParam);
  if (event != FD_CONNECT) LogUnexpectedEvent("Huh... Expected a FD_CONNECT (%d)", event);
  if (wParam != TimeSocket) {
    ReportError(IDS_BROKENWINSOCK, 10000);
    return 0;
  }
  if (WSAAsyncSelect(TimeSocket, NetWindow, WM_NET_DATA, FD_READ | FD_CLOSE) == SOCKET_ERROR) {
    SelectFailed();
    return 0;
  }

  ReplyCount = 0;
  if (AppSettings.UseTCP) {
    LogQueryLine("[%s]", QueryHost);
    QueryState = QS_TCPWAIT;
    return 0;
  }

  QueryState = QS_UDPWAIT;
  LogQueryLine("%s", AppSettings.UseNTP ? "sending NTP request" : "sending UDP datagram");
  KillTimer(hwnd, QUERY_TIMER);
  ResetRetries();
  if (!SendTimeRequest(TimeSocket)) {
    ReportError(IDS_NOSEND, static_cast<INT16>(WSAGetLastError()));
    FinishQuery();
    return 0;
  }
  TimerSeconds = NextUdpWait();
  if (!ArmTimer(TimerSeconds)) FinishQuery();
  return 0;
}

BOOL SendTimeRequest(SOCKET s) {
  if (AppSettings.UseNTP) return NtpSendRequest(s);
  char request[4] = {'\n', 0, 0, 0};
  return send(s, request, 1, 0) == 1;
}

// Selects the reply's notifications again; false when that fails, which the
// caller reports.
static BOOL SelectData(SOCKET s) { return WSAAsyncSelect(s, NetWindow, WM_NET_DATA, FD_READ | FD_CLOSE) != SOCKET_ERROR; }

LRESULT OnDataEvent(HWND hwnd, UINT, WPARAM wParam, LPARAM lParam) {
  INT16 error = static_cast<INT16>(WSAGETSELECTERROR(lParam));
  if (error != 0) {
    // The state stays as it was: without its timer the watchdog (or a UDP
    // re-send) cannot act on this failure while its box is up.
    StopQueryTimer();
    ReportError(IDS_NOCONNECT, error);
    FinishQuery();
    return 0;
  }
  if (wParam != TimeSocket) return 0;

  WORD event = WSAGETSELECTEVENT(lParam);
  if (event == FD_READ) {
    if (AppSettings.UseNTP) return OnNtpRead(hwnd);
    if (WSAAsyncSelect(TimeSocket, hwnd, WM_NET_DATA, FD_CLOSE) == SOCKET_ERROR) {
      SelectFailed();
      return 0;
    }
    // A further read after the reply is read and dropped.
    BOOL waiting = QueryState == QS_TCPWAIT || QueryState == QS_UDPWAIT;
    BYTE later[4];
    BYTE* into = waiting ? ReplyBytes + ReplyCount : later;
    int room = waiting ? 4 - ReplyCount : 4;
    int count = recv(TimeSocket, reinterpret_cast<char*>(into), room, 0);
    // A datagram longer than the buffer has filled it: like a longer TCP
    // reply, its first four bytes are the time (inetd servers send eight).
    if (count == SOCKET_ERROR && WSAGetLastError() == WSAEMSGSIZE) count = room;
    if (count == SOCKET_ERROR) {
      // TimeValue is left alone: while waiting it is still 0, and after the
      // reply a failed further read must not undo the time received.
      int recv_error = WSAGetLastError();
      if (recv_error == WSAEWOULDBLOCK) {
        if (!SelectData(TimeSocket)) {
          int select_error = WSAGetLastError();
          QueryState = QS_FAILED;
          CloseTimeSocket(TimeSocket);
          ShowErrorBox(static_cast<INT16>(select_error));
          FinishQuery();
        }
        return 0;
      }
      // A refusal of the request (ICMP) lets the host's next address try.
      if (QueryState == QS_UDPWAIT && NextAddressAfter(static_cast<INT16>(recv_error))) return 0;
      QueryState = QS_FAILED;
      CloseTimeSocket(TimeSocket);
      ReportError(IDS_NORECV, static_cast<INT16>(recv_error));
      FinishQuery();
      return 0;
    }
    if (waiting) {
      ReplyCount = static_cast<INT16>(ReplyCount + count);
      if (QueryState == QS_TCPWAIT && count > 0 && ReplyCount < 4) {
        // Part of the time: the rest comes in later reads, or the peer's
        // close ends the reply short. The watchdog still runs.
        if (!SelectData(TimeSocket)) SelectFailed();
        return 0;
      }
      QueryState = QS_RECEIVED;
      TimeReceived = ReplyCount == 4;
      DWORD network = 0;
      BYTE* to = reinterpret_cast<BYTE*>(&network);
      for (int i = 0; i < 4; ++i) to[i] = ReplyBytes[i];
      TimeValue = TimeReceived ? ntohl(network) : 0;
    }
    if (!SelectData(TimeSocket)) {
      SelectFailed();
      return 0;
    }
    PostMessage(NetWindow, WM_NET_DATA, TimeSocket, FD_CLOSE);
    return 0;
  }
  if (event == FD_CLOSE) {
    StopQueryTimer();
    if (QueryState == QS_CLOSING) return 0;
    CloseTimeSocket(TimeSocket);
    if (AppSettings.UseNTP)
      ReportNtpTime(NtpReceived ? &NtpResult : nullptr);
    else if (TimeReceived)
      ReportTime(TimeValue);
    else
      ReportNoTime();
    LogFinish();
    FinishQuery();
    return 0;
  }
  LogUnexpectedEvent("Huh... Expected a FD_CONNECT | FD_CLOSE (%d)", event);
  return 0;
}
