#include "display/fltk/waiter.h"

#include <FL/Fl.H>

#include <chrono>


namespace w16::fltk {
namespace {

// Long enough that the toolkit waits without a timeout.
constexpr double kForever = 1e20;

int FlEvents(short events) {
  int when = 0;
  if (events & POLLIN) when |= FL_READ;
  if (events & POLLOUT) when |= FL_WRITE;
  if (events & POLLPRI) when |= FL_EXCEPT;
  return when;
}

}  // namespace

Waiter::Waiter() = default;

Waiter::~Waiter() {
  for (Frame* f : frames_) Disarm(*f);
}

void Waiter::Arm(Frame& f) {
  for (size_t i = 0; i < f.entries.size(); ++i) {
    Entry& e = f.entries[i];
    if (e.armed || e.revents || FlEvents(e.events) == 0) continue;
    // One registration per descriptor, for all its entries.
    short events = 0;
    for (Entry& other : f.entries)
      if (other.fd == e.fd && !other.revents) {
        events = static_cast<short>(events | other.events);
        other.armed = true;
      }
    Fl::add_fd(e.fd, FlEvents(events), FdReady, &f);
  }
}

void Waiter::Disarm(Frame& f) {
  for (Entry& e : f.entries)
    if (e.armed) {
      Fl::remove_fd(e.fd);
      e.armed = false;
    }
}

// One-shot: a descriptor that stays ready must not fire again and again
// while the toolkit loops (a handler that opens a box before reading would
// re-enter).
void Waiter::FdReady(int fd, void* frame) {
  Fl::remove_fd(fd);
  auto* f = static_cast<Frame*>(frame);
  f->owner->Fired(*f, fd);
}

void Waiter::Fired(Frame& f, int fd) {
  pollfd p{fd, 0, 0};
  for (Entry& e : f.entries)
    if (e.fd == fd) {
      p.events = static_cast<short>(p.events | e.events);
      e.armed = false;
    }
  if (poll(&p, 1, 0) < 0) p.revents = 0;
  for (Entry& e : f.entries)
    if (e.fd == fd) e.revents = static_cast<short>(p.revents & (e.events | POLLERR | POLLHUP | POLLNVAL));
  Nudge();
}

void Waiter::Wait(std::vector<pollfd>& fds, int timeout_ms) {
  Frame f{this, {}};
  for (const pollfd& p : fds) f.entries.push_back(Entry{p.fd, p.events, 0, false});
  // The outer wait's watches give way to this one's.
  if (!frames_.empty()) Disarm(*frames_.back());
  frames_.push_back(&f);
  Arm(f);

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  const uint64_t start = activity_;
  for (;;) {
    if (timeout_ms < 0) {
      // Not Fl::wait(): with no window on the screen it returns at once.
      Fl::wait(kForever);
    } else {
      double left = std::chrono::duration<double>(deadline - Clock::now()).count();
      Fl::wait(left > 0 ? left : 0.0);
    }
    if (activity_ != start) break;
    if (timeout_ms >= 0 && Clock::now() >= deadline) break;
  }

  Disarm(f);
  frames_.pop_back();
  if (!frames_.empty()) Arm(*frames_.back());
  for (size_t i = 0; i < fds.size(); ++i) fds[i].revents = f.entries[i].revents;
}

}  // namespace w16::fltk
