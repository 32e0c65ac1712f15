#include "display/fltk/waiter.h"

#include <FL/Fl.H>

#include <chrono>

#include "user/internal.h"

namespace w16::fltk {
namespace {

// Messages dispatched per turn of the toolkit's own loop, so its events
// still get their turn under a flood.
constexpr int kPumpBatch = 32;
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

Waiter::Waiter() : wakers_{this, {}} { Fl::add_check(Check, this); }

Waiter::~Waiter() {
  Fl::remove_check(Check, this);
  Fl::remove_timeout(TimerWake, this);
  Disarm(wakers_);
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
// while the toolkit loops (a menu's loop would spin, a handler that opens a
// box before reading would re-enter).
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
  if (pumping_ && timeout_ms == 0) {
    PollNow(fds);
    return;
  }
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
  else Disarm(wakers_);
  for (size_t i = 0; i < fds.size(); ++i) fds[i].revents = f.entries[i].revents;
}

// The pump's own look at the descriptors: no waiting, and no toolkit, whose
// loop is the one running. Whatever it finds ready is handled right after,
// so the waits further out must not report it again; and the toolkit's loop
// is to wake for these descriptors until the next look.
void Waiter::PollNow(std::vector<pollfd>& fds) {
  for (auto& p : fds) p.revents = 0;
  if (!fds.empty() && poll(fds.data(), fds.size(), 0) < 0)
    for (auto& p : fds) p.revents = 0;
  for (Frame* f : frames_)
    for (Entry& e : f->entries) e.revents = 0;
  Disarm(wakers_);
  wakers_.entries.clear();
  for (const pollfd& p : fds) wakers_.entries.push_back(Entry{p.fd, p.events, 0, false});
  Arm(wakers_);
}

void Waiter::Check(void* self) { static_cast<Waiter*>(self)->Pump(); }

void Waiter::Pump() {
  if (foreign_ == 0 || pumping_) return;
  pumping_ = true;
  int dispatched = 0;
  while (dispatched < kPumpBatch && PumpReady()) ++dispatched;
  pumping_ = false;
  // The waits further out hold descriptors from before the pump: they
  // return when control gets back to them, and the loop looks afresh.
  Nudge();
  Fl::remove_timeout(TimerWake, this);
  // After dispatching, the toolkit's loop comes round once more at once:
  // more may be waiting, and what ran may have ended the popup. Otherwise it
  // sleeps until the next program timer, if any.
  int64_t next = dispatched > 0 ? 0 : MsToNextTimer();
  if (next >= 0) Fl::add_timeout(static_cast<double>(next) / 1000.0, TimerWake, this);
}

void Waiter::BeginForeignLoop() { ++foreign_; }

void Waiter::EndForeignLoop() {
  if (foreign_ > 0 && --foreign_ == 0) Fl::remove_timeout(TimerWake, this);
}

}  // namespace w16::fltk
