// WSAStartup and WSACleanup, and the last error.
#include <cstring>

#include "w16sock.h"
#include "w16test.h"
#include "winsock/lookup.h"
#include "winsock/startup.h"
#include "winsock/table.h"

namespace w16::sock {
namespace {

constexpr WORD kHighestVersion = 0x0101;  // 1.1: low byte major, high byte minor

struct StartupState {
  int starts = 0;
  int last_error = 0;
};

StartupState& TheStartup() {
  static StartupState s;
  static const ResetWithPlatform reset([] { TheStartup() = StartupState{}; });
  return s;
}

// Versions compare by major, then minor.
int VersionOrder(WORD v) { return LOBYTE(v) * 256 + HIBYTE(v); }

}  // namespace

bool Started() { return TheStartup().starts > 0; }

int Fail(int error) {
  TheStartup().last_error = error;
  return SOCKET_ERROR;
}

int FaultError(int error) { return error ? error : WSAENETDOWN; }

}  // namespace w16::sock

using namespace w16::sock;

int WSAStartup(WORD requested, WSADATA* data) {
  int error = 0;
  if (w16::InjectedFault(w16test::Op::WSAStartup, &error)) return FaultError(error);
  // 1.0 and 1.1 are served; a newer request gets 1.1, as the caller may
  // then decide for itself.
  if (LOBYTE(requested) < 1) return WSAVERNOTSUPPORTED;
  if (!data) return WSAEFAULT;
  WORD version = VersionOrder(requested) < VersionOrder(kHighestVersion) ? requested : kHighestVersion;
  std::memset(data, 0, sizeof *data);
  data->wVersion = w16::WinsockVersionOverride(version);
  data->wHighVersion = w16::WinsockVersionOverride(kHighestVersion);
  std::strcpy(data->szDescription, "Clockwell Sockets 1.1 over POSIX");
  std::strcpy(data->szSystemStatus, "Running");
  data->iMaxSockets = static_cast<WORD>(SocketTable::kMaxSockets);
  data->iMaxUdpDg = 65507;
  data->lpVendorInfo = nullptr;
  ++TheStartup().starts;
  return 0;
}

int WSACleanup() {
  if (!Started()) return Fail(WSANOTINITIALISED);
  if (--TheStartup().starts == 0) {
    CancelAllLookups();
    CloseAllSockets();
  }
  return 0;
}

int WSAGetLastError() { return TheStartup().last_error; }

void WSASetLastError(int error) { TheStartup().last_error = error; }
