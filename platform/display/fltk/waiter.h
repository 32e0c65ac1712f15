// The loop's one blocking wait, inside the toolkit: the program's
// descriptors become one-shot fd watches, its timeout a deadline. While the
// toolkit runs a modal loop of its own (a popup menu being tracked), a check
// keeps dispatching the program's due messages, and a toolkit timeout stays
// armed for the next program timer so that loop wakes for it.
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

  // Brackets the toolkit's own loop.
  void BeginForeignLoop();
  void EndForeignLoop();
  bool InForeignLoop() const { return foreign_ > 0; }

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
  static void Check(void* self);
  static void TimerWake(void*) {}

  void Arm(Frame& f);
  void Disarm(Frame& f);
  void Fired(Frame& f, int fd);
  void PollNow(std::vector<pollfd>& fds);
  void Pump();

  std::vector<Frame*> frames_;  // the waits in progress, innermost last
  Frame wakers_;                // watches armed by the pump while FLTK's loop runs
  uint64_t activity_ = 0;
  int foreign_ = 0;
  bool pumping_ = false;
};

}  // namespace w16::fltk
