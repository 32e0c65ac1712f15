// One clock for the whole platform: monotonic milliseconds for timers and
// calendar seconds for time()/stime(). Two drivers: the real one and a
// simulated one for dry runs and tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace w16 {

// Milliseconds since 1970 to whole seconds, rounded down (also before 1970).
inline int64_t FloorSeconds(int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; never goes back.
  virtual uint64_t MonotonicMs() = 0;
  // Seconds since 1970-01-01 00:00:00 UTC.
  virtual int64_t Calendar() = 0;
  // Sets the calendar time. Returns 0, or an errno value on failure.
  virtual int SetCalendar(int64_t seconds) = 0;
  // The same to the millisecond, for protocols that measure below a second.
  virtual int64_t CalendarMs() = 0;
  virtual int SetCalendarMs(int64_t ms) = 0;
  // Moves the calendar time by `delta_ms` gradually (adjtime): returns 0,
  // EINVAL past kSlewLimitMs either way, or another errno value.
  virtual int Slew(int64_t delta_ms) = 0;
  virtual bool Simulated() const = 0;
};

// The largest correction adjtime takes (the C library refuses more); the
// kernel slews it at 0.5 ms a second.
constexpr int64_t kSlewLimitMs = 2145 * 1000;
constexpr int64_t kSlewUsPerSecond = 500;

class RealClock final : public Clock {
 public:
  uint64_t MonotonicMs() override;
  int64_t Calendar() override;
  int SetCalendar(int64_t seconds) override;
  int64_t CalendarMs() override;
  int SetCalendarMs(int64_t ms) override;
  int Slew(int64_t delta_ms) override;
  bool Simulated() const override { return false; }
};

// A clock of its own: setting it changes nothing outside the process. It
// either stands still until it is moved on (tests drive it so), or follows
// real time from its start, as a dry run needs.
class SimulatedClock final : public Clock {
 public:
  // A clock that moves only when told to.
  explicit SimulatedClock(int64_t calendar_seconds);
  // A clock that follows real time from `calendar_ms` (milliseconds since
  // 1970) on; `jumps` lets an idle loop move it on to the next timer too.
  static std::unique_ptr<SimulatedClock> FollowingRealTime(int64_t calendar_ms, bool jumps);

  uint64_t MonotonicMs() override { return moved_ms_ + RealElapsedMs(); }
  int64_t Calendar() override;
  int SetCalendar(int64_t seconds) override { return SetCalendarMs(seconds * 1000); }
  int64_t CalendarMs() override;
  int SetCalendarMs(int64_t ms) override;
  // Modelled as the kernel does it: the calendar gains (or loses) 0.5 ms a
  // second until the whole correction is made; a new slew or a set replaces
  // what is left of the last one.
  int Slew(int64_t delta_ms) override;
  bool Simulated() const override { return true; }

  // Whether a waiting loop may move the clock on to its next timer. A clock
  // that stands still always may: nothing else would ever bring a timer due.
  bool Jumps() const { return jumps_; }

  void Advance(uint64_t ms) { moved_ms_ += ms; }
  void AdvanceTo(uint64_t ms) {
    uint64_t now = MonotonicMs();
    if (ms > now) moved_ms_ += ms - now;
  }
  void RefuseSets(int error) { refuse_ = error; }
  // Moves the calendar without recording a set (a test arranging the clock).
  void Place(int64_t seconds) {
    calendar_base_ms_ = seconds * 1000;
    base_mono_ = MonotonicMs();
    slew_ms_ = 0;
  }
  void ClearSets() {
    sets_.clear();
    sets_ms_.clear();
    slews_.clear();
  }
  // Every time set, in whole seconds (rounded down) and in milliseconds.
  const std::vector<int64_t>& Sets() const { return sets_; }
  const std::vector<int64_t>& SetsMs() const { return sets_ms_; }
  const std::vector<int64_t>& Slews() const { return slews_; }  // in ms

 private:
  uint64_t RealElapsedMs() const;
  int64_t SlewedMs(uint64_t mono) const;  // the part of the slew made by then
  void EndSlew();                          // what is made becomes the calendar

  uint64_t moved_ms_ = 1000000;   // where the clock started, plus every move
  bool follows_ = false;          // real time moves it too, from real_start_ms_
  uint64_t real_start_ms_ = 0;
  bool jumps_ = true;
  int64_t calendar_base_ms_;  // calendar time, in ms, at MonotonicMs() == base_mono_
  uint64_t base_mono_ = 1000000;
  int refuse_ = 0;
  int64_t slew_ms_ = 0;  // the correction under way
  uint64_t slew_mono_ = 0;
  std::vector<int64_t> sets_;
  std::vector<int64_t> sets_ms_;
  std::vector<int64_t> slews_;
};

// The clock the environment asks for. CLOCKWELL_CLOCK is "real", or empty
// or unset for the same, or "simulated": a simulated clock that starts at
// CLOCKWELL_SIM_TIME (seconds since 1970; default now) and follows real
// time; CLOCKWELL_SIM_JUMP=1 lets it jump to the next timer when idle.
// Any other value is refused: null, with `error` saying what is allowed,
// since a mistyped dry run must never set the real clock.
std::unique_ptr<Clock> ClockFromEnvironment(std::string* error);

// The clock in use; the first call without one installed takes it from the
// environment and ends the process on a refused choice.
Clock& TheClock();
SimulatedClock* TheSimulatedClock();  // null when the real clock runs
void InstallClock(std::unique_ptr<Clock> clock);

}  // namespace w16
