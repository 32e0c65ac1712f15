// The state of the message queue and its wait, shared with its test hooks.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "user/loop.h"
#include "w16types.h"

namespace w16 {

struct Watch {
  int fd;
  short events;
  EventLoop::Ready ready;
};

struct LoopState {
  std::deque<MSG> posted;
  bool quit = false;
  int quit_code = 0;
  std::map<int, Watch> watches;
  int next_watch = 1;
  int holds = 0;
  uint64_t pumped = 0;  // turns of PumpReady taken
  int display_watch = 0;  // a display's own descriptor, which is no outside work
  std::mutex cross_lock;  // guards cross_calls, the only state other threads touch
  std::vector<std::function<void()>> cross_calls;
  int wake_fd = -1;  // made by ExpectWakeups: most runs never need one

  ~LoopState() {
    if (wake_fd >= 0) close(wake_fd);
  }
};

LoopState& TheLoopState();

}  // namespace w16
