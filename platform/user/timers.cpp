// Timers on the platform clock. WM_TIMER is generated, not posted: it comes
// when a timer is due and nothing else waits, and a killed timer never fires.
#include <vector>

#include "clock/clock.h"
#include "user/internal.h"
#include "user/timers_state.h"
#include "user/window.h"
#include "w16test.h"

namespace w16 {

Timers& TheTimers() {
  static Timers t;
  static const ResetWithPlatform reset([] { TheTimers() = Timers{}; });
  return t;
}

// Gives -1 with no timer armed, 0 when one is due or overdue, else the wait: due at 1500 with the
// clock at 1200 gives 300.
int64_t MsToNextTimer() {
  auto& list = TheTimers().list;
  if (list.empty()) return -1;
  uint64_t now = TheClock().MonotonicMs();
  uint64_t best = UINT64_MAX;
  for (auto& t : list) best = std::min(best, t.due);
  return best <= now ? 0 : static_cast<int64_t>(best - now);
}

// The earliest due time wins; on a tie, the timer armed first, by its lower order number.
bool TakeDueTimer(MSG* msg) {
  auto& list = TheTimers().list;
  uint64_t now = TheClock().MonotonicMs();
  Timer* pick = nullptr;
  for (auto& t : list)
    if (t.due <= now && (!pick || t.due < pick->due || (t.due == pick->due && t.order < pick->order)))
      pick = &t;
  if (!pick) return false;
  *msg = MSG{pick->hwnd, WM_TIMER, static_cast<WPARAM>(pick->id), 0, static_cast<DWORD>(now), {0, 0}};
  // Counted from now, not from the old due time, so missed ticks are not made up: a 100 ms timer
  // due at 1000 but taken at 1350 is next due at 1450.
  pick->due = now + pick->interval;
  return true;
}

// TakeDueTimer does not check that the window exists, so its timers must be removed here.
void ForgetTimersOf(HWND hwnd) {
  auto& list = TheTimers().list;
  std::erase_if(list, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace w16

UINT SetTimer(HWND hwnd, UINT id, UINT ms, TIMERPROC) {
  int err = 0;
  if (w16::InjectedFault(w16test::Op::SetTimer, &err)) return 0;
  if (hwnd && !w16::TheWindows().Get(hwnd)) return 0;
  auto& t = w16::TheTimers();
  uint64_t now = w16::TheClock().MonotonicMs();
  // With an interval of 0 a timer would be due again at the moment it fired, and a simulated clock
  // would never get to advance.
  uint64_t interval = ms == 0 ? 1 : ms;  // the count is 16 bits by its type
  for (auto& timer : t.list) {
    if (timer.hwnd == hwnd && timer.id == id) {
      timer.interval = interval;
      timer.due = now + interval;
      timer.order = ++t.order;
      return id ? id : 1;
    }
  }
  t.list.push_back(w16::Timer{hwnd, id, interval, now + interval, ++t.order});
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  auto& list = w16::TheTimers().list;
  size_t before = list.size();
  std::erase_if(list, [&](const w16::Timer& t) { return t.hwnd == hwnd && t.id == id; });
  return list.size() != before ? TRUE : FALSE;
}
