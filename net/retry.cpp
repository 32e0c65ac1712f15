// The network window's one timer: the watchdog of the lookups and the
// connection, and the UDP retransmission with its growing waits.
#include "log/log.h"
#include "messages/messages.h"
#include "net/net.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "zotar.h"

const INT16 UdpBackoff[5] = {1, 2, 4, 8, 16};
INT16 RetryIndex;
INT16 UdpWait;
INT16 WaitLeft;

// The time-outs carry WSAETIMEDOUT and the low word a real reply would.
#define TIMEOUT_SERVICE MAKELONG(14, WSAETIMEDOUT)
#define TIMEOUT_HOST MAKELONG(16, WSAETIMEDOUT)
#define TIMEOUT_CONNECT MAKELONG(FD_CONNECT, WSAETIMEDOUT)

// Ends a wait that ran out: the query fails as a connection time-out.
static void TimedOut() {
  QueryState = QS_FAILED;
  ReportError(IDS_NOCONNECT, WSAETIMEDOUT);
  FinishQuery();
}

LRESULT OnQueryTimer(HWND hwnd, UINT, WPARAM, LPARAM) {
  KillTimer(hwnd, QUERY_TIMER);
  TimerSeconds = 0;
  switch (QueryState) {
    case QS_SERVICE:
      PostMessage(hwnd, WM_NET_SERVICE, LookupTask, TIMEOUT_SERVICE);
      break;
    case QS_HOST:
      PostMessage(hwnd, WM_NET_HOST, LookupTask, TIMEOUT_HOST);
      break;
    case QS_CONNECT:
      PostMessage(hwnd, WM_NET_CONNECT, TimeSocket, TIMEOUT_CONNECT);
      break;
    case QS_UDPWAIT: {
      if (ContinueLongWait()) break;
      if (RetriesUsedUp()) {
        TimedOut();
        break;
      }
      LogQueryLine("%s", AppSettings.UseNTP ? "re-sending NTP request" : "re-sending UDP datagram");
      if (!SendTimeRequest(TimeSocket)) {
        ReportError(IDS_NOSEND, static_cast<INT16>(WSAGetLastError()));
        FinishQuery();
        break;
      }
      TimerSeconds = NextUdpWait();
      if (!ArmTimer(TimerSeconds)) FinishQuery();
      break;
    }
    case QS_TCPWAIT:
      // Connected but silent: the watchdog ends the wait as the last UDP
      // time-out does, so a silent server cannot hold the program forever.
      TimedOut();
      break;
    default:
      break;
  }
  return 0;
}

void ResetRetries() {
  RetryIndex = 0;
  UdpWait = 0;
  WaitLeft = 0;
}

INT16 NextUdpWait() {
  if (RetryIndex <= 0) {
    UdpWait = 3;
    return 3;
  }
  UdpWait = static_cast<INT16>(UdpWait * UdpBackoff[RetryIndex]);
  // A cap of 0 or less would arm no timer and wait forever: it counts as
  // the smallest cap, one second.
  INT16 cap = AppSettings.UdpTimeout > 0 ? AppSettings.UdpTimeout : 1;
  if (UdpWait > cap) {
    UdpWait = cap;
    RetryIndex = 4;
  }
  WaitLeft = UdpWait;
  return UdpWait;
}

BOOL RetriesUsedUp() {
  ++RetryIndex;
  return RetryIndex > 4;
}

// Arms the engine's timer for `seconds` (none for 0 or less), asking to retry
// while the system has no timer to give; false when the user cancels.
BOOL ArmTimer(INT16 seconds) {
  if (seconds > 65) seconds = 65;
  if (seconds <= 0) return TRUE;
  while (!SetTimer(NetWindow, QUERY_TIMER, static_cast<UINT>(seconds * 1000), nullptr)) {
    if (MessageBox(MainWindow, "Unable to register watchdog timer!", "Clockwell",
                   MB_ICONEXCLAMATION | MB_RETRYCANCEL) == IDCANCEL) {
      TimerSeconds = 0;
      return FALSE;
    }
  }
  return TRUE;
}

BOOL ContinueLongWait() {
  if (WaitLeft <= 65) return FALSE;
  WaitLeft = static_cast<INT16>(WaitLeft - 65);
  TimerSeconds = WaitLeft;
  return ArmTimer(TimerSeconds);
}
