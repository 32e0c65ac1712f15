// One clock for the whole platform: monotonic milliseconds for timers and
// calendar seconds for time()/stime(). Two drivers: the real one and a
// simulated one that tests and the demo use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace w16 {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; never goes back.
  virtual uint64_t MonotonicMs() = 0;
  // Seconds since 1970-01-01 00:00:00 UTC.
  virtual int64_t Calendar() = 0;
  // Sets the calendar time. Returns 0, or an errno value on failure.
  virtual int SetCalendar(int64_t seconds) = 0;
  virtual bool Simulated() const = 0;
};

class RealClock final : public Clock {
 public:
  uint64_t MonotonicMs() override;
  int64_t Calendar() override;
  int SetCalendar(int64_t seconds) override;
  bool Simulated() const override { return false; }
};

class SimulatedClock final : public Clock {
 public:
  explicit SimulatedClock(int64_t calendar_seconds);
  uint64_t MonotonicMs() override { return now_ms_; }
  int64_t Calendar() override;
  int SetCalendar(int64_t seconds) override;
  bool Simulated() const override { return true; }

  void Advance(uint64_t ms) { now_ms_ += ms; }
  void AdvanceTo(uint64_t ms) {
    if (ms > now_ms_) now_ms_ = ms;
  }
  void RefuseSets(int error) { refuse_ = error; }
  // Moves the calendar without recording a set (a test arranging the clock).
  void Place(int64_t seconds) {
    calendar_base_ms_ = seconds * 1000;
    base_mono_ = now_ms_;
  }
  void ClearSets() { sets_.clear(); }
  const std::vector<int64_t>& Sets() const { return sets_; }

 private:
  uint64_t now_ms_ = 1000000;
  int64_t calendar_base_ms_;  // calendar time, in ms, at now_ms_ == base_mono_
  uint64_t base_mono_ = 1000000;
  int refuse_ = 0;
  std::vector<int64_t> sets_;
};

// The clock in use. The first call picks it from the environment:
// CLOCKWELL_CLOCK=simulated selects the simulated clock, starting at
// CLOCKWELL_SIM_TIME (seconds since 1970) or at the real time of day.
Clock& TheClock();
SimulatedClock* TheSimulatedClock();  // null when the real clock runs
void InstallClock(std::unique_ptr<Clock> clock);

}  // namespace w16
