// The platform's event loop: the one place that blocks. It watches the
// display's descriptor, the sockets with selected events and any wake-up
// descriptor, with the time to the next timer as its timeout.
#pragma once

#include <functional>

namespace w16 {

class EventLoop {
 public:
  using Ready = std::function<void(short revents)>;

  // Watches `fd` for poll(2) `events`; `ready` runs on the loop's thread
  // inside GetMessage when the descriptor is ready. Events 0 pause the watch.
  // Returns an id for the calls below (never 0).
  int AddWatch(int fd, short events, Ready ready);
  void SetWatchEvents(int id, short events);
  void RemoveWatch(int id);

  // Work in flight on another thread (a host lookup): while any is held the
  // simulated clock does not jump ahead.
  void Hold();
  void Release();

  // Runs `fn` on the loop's thread at its next turn. Another thread may call
  // it once ExpectWakeups has run on the loop's thread; its call then wakes
  // a blocked wait.
  void RunOnLoop(std::function<void()> fn);
  // Makes the wake-up descriptor, on the loop's thread, before another
  // thread first calls RunOnLoop. A run that never needs one has none.
  void ExpectWakeups();
};

EventLoop& Loop();

}  // namespace w16
