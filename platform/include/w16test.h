// Test hooks of the platform: fault injection, version overrides and the
// simulated clock. The program never includes this header; tests and the
// platform's own modules do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "w16types.h"

namespace w16test {

// Operations whose next calls a test can make fail.
enum class Op {
  Socket,
  Bind,
  Connect,
  AsyncSelect,
  Send,
  Recv,
  Shutdown,
  GetServByName,
  GetHostByName,
  CancelAsync,
  SetTimer,
  LocalAlloc,
  LocalLock,
  RegisterClass,
  CreateWindow,
  DialogBox,
  WSAStartup,
  Stime,
  Count
};

// The next `count` calls of `op`, after `skip` calls that succeed, fail with
// `error` (a WinSock code, an errno value or 0, as the operation reports).
void FailNext(Op op, int count, int error = 0, int skip = 0);
// Forget every pending fault and override.
void ResetFaults();

// Versions the libraries report instead of their own.
void SetCtl3dVersion(WORD version);
void SetWinsockVersion(WORD version);

// The simulated clock: calendar seconds since 1970 UTC, settable; every set
// recorded; sets can be refused with an errno value.
void UseSimulatedClock(int64_t calendar_seconds);
void UseRealClock();
bool ClockIsSimulated();
void SimSetCalendar(int64_t calendar_seconds);
int64_t SimCalendar();
int64_t SimCalendarMs();
void SimAdvanceMs(uint64_t ms);
void SimRefuseSets(int error);  // 0 accepts again
const std::vector<int64_t>& SimSets();
const std::vector<int64_t>& SimSetsMs();
const std::vector<int64_t>& SimSlews();  // each slew's correction, in ms

// Counts a test reads to find leaks: local heap blocks and bytes, armed
// timers, live windows.
size_t HeapBlocks();
size_t HeapBytesUsed();
void SetHeapBudget(size_t bytes);
size_t TimerCount();
// The messages posted and not yet taken, oldest first.
std::vector<MSG> PostedMessages();
// The 3-D controls library's state.
int Ctl3dRegistrations();
bool Ctl3dAutoSubclassed();
int Ctl3dColorChanges();

// Reset the whole platform to its state at process start: windows, classes,
// timers, queue, heap, sockets, menus, faults. Tests call it between cases.
void ResetPlatform();

}  // namespace w16test

namespace w16 {

// Inside the platform: true when this call of `op` must fail; `*error` then
// holds the error to report.
bool InjectedFault(w16test::Op op, int* error);
WORD Ctl3dVersionOverride(WORD real);
WORD WinsockVersionOverride(WORD real);

// Modules with state register a reset, run by ResetPlatform in reverse order
// of registration.
void OnPlatformReset(void (*reset)());

// Registers a module's reset once, beside the state it resets:
//   static State state;
//   static const ResetWithPlatform reset([] { state = State{}; });
struct ResetWithPlatform {
  explicit ResetWithPlatform(void (*reset)()) { OnPlatformReset(reset); }
};

}  // namespace w16
