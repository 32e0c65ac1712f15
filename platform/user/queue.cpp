// The message queue and the one blocking wait of the task.
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

#include "clock/clock.h"
#include "core/process.h"
#include "display/display.h"
#include "user/input.h"
#include "user/internal.h"
#include "user/loop.h"
#include "user/menu_tracking.h"
#include "user/move.h"
#include "user/queue_state.h"
#include "user/window.h"
#include "w16test.h"

namespace w16 {
namespace {

// How long the loop waits for sockets and the display before a simulated
// clock may jump to the next timer, or a scripted display take its next step.
constexpr int kGraceMs = 100;
// A scripted run that waits this long for the outside world is stuck.
constexpr int kStallMs = 10000;

}  // namespace

LoopState& TheLoopState() {
  static LoopState s;
  static const ResetWithPlatform reset([] {
    LoopState& st = TheLoopState();
    st.posted.clear();
    st.quit = false;
    st.quit_code = 0;
    st.watches.clear();
    st.holds = 0;
    st.pumped = 0;
    st.display_watch = 0;
    // Two fields outlive a reset: watch ids go on counting, so an id held
    // from before never names a new watch; the wake-up descriptor stays open,
    // since a resolver thread left behind may still write to it.
    std::lock_guard<std::mutex> lock(st.cross_lock);
    st.cross_calls.clear();
  });
  return s;
}

namespace {

void RunCrossCalls() {
  LoopState& s = TheLoopState();
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard<std::mutex> lock(s.cross_lock);
    calls.swap(s.cross_calls);
  }
  for (auto& fn : calls) fn();
}

// One poll over the watches, the wake-up descriptor and the stop signals'
// descriptor. Returns true when a descriptor was ready (its callback has run).
bool WaitOnce(int timeout_ms) {
  LoopState& s = TheLoopState();
  std::vector<pollfd> fds;
  std::vector<int> ids;
  fds.push_back(pollfd{s.wake_fd, static_cast<short>(s.wake_fd >= 0 ? POLLIN : 0), 0});
  ids.push_back(0);
  const int stop_fd = StopSignalDescriptor();
  fds.push_back(pollfd{stop_fd, static_cast<short>(stop_fd >= 0 ? POLLIN : 0), 0});
  ids.push_back(0);
  bool queued;
  {
    // A call queued by the loop's own thread has no descriptor to wake it:
    // look without waiting, and count it as activity, so that the caller
    // runs it before the simulated clock may move.
    std::lock_guard<std::mutex> lock(s.cross_lock);
    queued = !s.cross_calls.empty();
  }
  if (queued) timeout_ms = 0;
  for (auto& [id, w] : s.watches) {
    if (w.events == 0) continue;
    fds.push_back(pollfd{w.fd, w.events, 0});
    ids.push_back(id);
  }
  size_t before = s.posted.size();
  uint64_t pumped = s.pumped;
  TheDisplay().Wait(fds, timeout_ms);
  // Messages dispatched inside the wait (by a display's own modal loop) may
  // have left a quit, a paint or a timer to look at.
  bool activity = queued || s.posted.size() != before || s.pumped != pumped;
  if (fds[0].revents) {
    uint64_t v;
    ssize_t r = read(s.wake_fd, &v, sizeof v);
    (void)r;
    activity = true;
  }
  if (fds[1].revents) {
    if (TakeStopSignal()) input::CloseOnStopSignal();
    activity = true;
  }
  for (size_t i = 2; i < fds.size(); ++i) {
    if (!fds[i].revents) continue;
    auto it = s.watches.find(ids[i]);
    if (it == s.watches.end() || it->second.events == 0) continue;
    activity = true;
    auto ready = it->second.ready;  // the callback may remove its own watch
    ready(fds[i].revents);
  }
  return activity;
}

int ClampTimeout(int64_t ms) { return ms < 0 ? -1 : static_cast<int>(std::min<int64_t>(ms, 1 << 30)); }

// Takes the next message in Windows' order: posted, quit, paint, timer.
// Returns false for WM_QUIT.
bool NextMessage(MSG* out) {
  LoopState& s = TheLoopState();
  for (;;) {
    RunCrossCalls();
    if (!s.posted.empty()) {
      *out = s.posted.front();
      s.posted.pop_front();
      return true;
    }
    if (s.quit) {
      s.quit = false;
      *out = MSG{0, WM_QUIT, static_cast<WPARAM>(s.quit_code), 0, 0, {0, 0}};
      return false;
    }
    if (TakePaint(out)) return true;
    if (TakeDueTimer(out)) return true;

    Display& d = TheDisplay();
    int64_t next = MsToNextTimer();
    // The simulated clock jumps to the next timer only in scripted runs (a
    // scripted display, or a clock told to); a dry run on it keeps real time,
    // so a slow peer is not overtaken by its time-out.
    SimulatedClock* simc = TheSimulatedClock();
    bool scripted = d.Scripted();
    bool sim = simc && (scripted || simc->Jumps());
    if (!sim && !scripted) {
      WaitOnce(ClampTimeout(next));
      continue;
    }
    // With no socket watched and no lookup under way nothing can arrive
    // from outside, so there is nothing to give a grace period to.
    bool outside = s.holds > 0;
    for (auto& [id, w] : s.watches) outside = outside || (w.events != 0 && id != s.display_watch);
    int grace = outside ? kGraceMs : 0;
    if (!sim && next >= 0) grace = static_cast<int>(std::min<int64_t>(grace, next));
    if (WaitOnce(grace)) continue;
    if (!s.posted.empty()) continue;
    if (d.Idle(next, s.holds > 0)) continue;
    if (sim) {
      if (s.holds == 0 && next >= 0) {
        simc->AdvanceTo(simc->MonotonicMs() + static_cast<uint64_t>(next));
        continue;
      }
      // Nothing can move time: wait for the outside world.
      if (s.holds) {
        WaitOnce(kGraceMs);
      } else if (!WaitOnce(scripted ? kStallMs : -1) && scripted && s.posted.empty()) {
        d.Stalled();
      }
      continue;
    }
    if (!WaitOnce(ClampTimeout(next < 0 ? kStallMs : next)) && next < 0 && s.posted.empty()) d.Stalled();
  }
}

}  // namespace

int EventLoop::AddWatch(int fd, short events, Ready ready) {
  LoopState& s = TheLoopState();
  int id = s.next_watch++;
  if (s.next_watch <= 0) s.next_watch = 1;
  s.watches[id] = Watch{fd, events, std::move(ready)};
  return id;
}

void EventLoop::SetWatchEvents(int id, short events) {
  auto it = TheLoopState().watches.find(id);
  if (it != TheLoopState().watches.end()) it->second.events = events;
}

void EventLoop::RemoveWatch(int id) { TheLoopState().watches.erase(id); }

void EventLoop::Hold() { ++TheLoopState().holds; }

void EventLoop::Release() {
  if (TheLoopState().holds > 0) --TheLoopState().holds;
}

void EventLoop::RunOnLoop(std::function<void()> fn) {
  LoopState& s = TheLoopState();
  {
    std::lock_guard<std::mutex> lock(s.cross_lock);
    s.cross_calls.push_back(std::move(fn));
  }
  if (s.wake_fd < 0) return;  // the loop's own thread: it looks before it waits
  uint64_t one = 1;
  ssize_t r = write(s.wake_fd, &one, sizeof one);
  (void)r;
}

void EventLoop::ExpectWakeups() {
  LoopState& s = TheLoopState();
  if (s.wake_fd < 0) s.wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

EventLoop& Loop() {
  static EventLoop loop;
  TheLoopState();
  return loop;
}

bool PumpOne() {
  MSG m;
  if (!NextMessage(&m)) {
    PostQuitMessage(static_cast<int>(m.wParam));
    return false;
  }
  TranslateMessage(&m);
  DispatchMessage(&m);
  return true;
}

bool PumpReady() {
  LoopState& s = TheLoopState();
  ++s.pumped;
  RunCrossCalls();
  WaitOnce(0);
  MSG m;
  if (!s.posted.empty()) {
    m = s.posted.front();
    s.posted.pop_front();
  } else if (s.quit || (!TakePaint(&m) && !TakeDueTimer(&m))) {
    return false;  // WM_QUIT stays for the loop that owns it
  }
  TranslateMessage(&m);
  DispatchMessage(&m);
  return true;
}

}  // namespace w16

using w16::TheWindows;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& wm = TheWindows();
  w16::Window* w = wm.Get(hwnd);
  if (!w || !w->proc()) return 0;
  WNDPROC proc = w->proc();
  ++w->dispatching;
  LRESULT r = proc(hwnd, msg, wParam, lParam);
  w = wm.GetEvenDestroyed(hwnd);
  if (w) {
    --w->dispatching;
    if (w->destroyed) wm.Release(hwnd);
  }
  return r;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !TheWindows().Get(hwnd)) return FALSE;
  w16::TheLoopState().posted.push_back(MSG{hwnd, msg, wParam, lParam,
                                static_cast<DWORD>(w16::TheClock().MonotonicMs()), {0, 0}});
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND, UINT, UINT) {
  w16::Loop();
  return w16::NextMessage(msg) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (!msg->hwnd) return 0;
  if (w16::RouteMenuKey(*msg)) return 0;
  if (w16::RouteMoveKey(*msg)) return 0;
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int code) {
  w16::TheLoopState().quit = true;
  w16::TheLoopState().quit_code = code;
}
