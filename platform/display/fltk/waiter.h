// The loop's one blocking wait, inside the toolkit: the program's
// descriptors become one-shot fd watches, its timeout a deadline. The
// toolkit never runs a loop of its own here (menus are the model's), so
// every wait is the program's.
#pragma once

#include <poll.h>

#include <cstdint>
#include <vector>

namespace w16::fltk {

class Waiter {
 public:
  Waiter();
  ~Waiter();
  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;

  void Wait(std::vector<pollfd>& fds, int timeout_ms);
  // Input became messages (or something else the loop must see): the wait
  // in progress returns.
  void Nudge() { ++activity_; }

 private:
  struct Entry {
    int fd;
    short events;
    short revents;
    bool armed;
  };
  struct Frame {
    Waiter* owner;
    std::vector<Entry> entries;
  };

  static void FdReady(int fd, void* frame);

  void Arm(Frame& f);
  void Disarm(Frame& f);
  void Fired(Frame& f, int fd);

  std::vector<Frame*> frames_;  // the waits in progress, innermost last
  uint64_t activity_ = 0;
};

}  // namespace w16::fltk
