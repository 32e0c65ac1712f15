/*
 * Reads, sets and slews the system's clock with clock_gettime, clock_settime and adjtime, and
 * works out a simulated clock by arithmetic. The simulated calendar is a base, plus the monotonic
 * time since that base was taken, plus the part of a slew made so far; a set or a new slew takes a
 * new base. Callers share one clock per process through TheClock, which builds it from the
 * environment on first use unless InstallClock has already put one there.
 */
#include "clock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/time.h>

namespace w16 {

uint64_t RealClock::MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

int64_t RealClock::Calendar() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

int RealClock::SetCalendar(int64_t seconds) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(seconds);
  // 0 means success to the caller, so a failure that left errno at 0 is returned as EPERM.
  if (clock_settime(CLOCK_REALTIME, &ts) != 0) return errno ? errno : EPERM;
  return 0;
}

int64_t RealClock::CalendarMs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int RealClock::SetCalendarMs(int64_t ms) {
  timespec ts{};
  // Rounding down keeps tv_nsec from going negative, which clock_settime refuses: -1500 ms becomes
  // -2 s and 500000000 ns.
  int64_t seconds = FloorSeconds(ms);
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = static_cast<long>((ms - seconds * 1000) * 1000000);
  if (clock_settime(CLOCK_REALTIME, &ts) != 0) return errno ? errno : EPERM;
  return 0;
}

int RealClock::Slew(int64_t delta_ms) {
  if (delta_ms > kSlewLimitMs || delta_ms < -kSlewLimitMs) return EINVAL;
  timeval delta{};
  // Both parts carry the sign of the correction and adjtime adds them up: -1500 ms is -1 s and
  // -500000 us.
  delta.tv_sec = static_cast<time_t>(delta_ms / 1000);
  delta.tv_usec = static_cast<suseconds_t>((delta_ms % 1000) * 1000);
  if (adjtime(&delta, nullptr) != 0) return errno ? errno : EPERM;
  return 0;
}

SimulatedClock::SimulatedClock(int64_t calendar_seconds) : calendar_base_ms_(calendar_seconds * 1000) {}

std::unique_ptr<SimulatedClock> SimulatedClock::FollowingRealTime(int64_t calendar_ms, bool jumps) {
  auto clock = std::make_unique<SimulatedClock>(0);
  clock->calendar_base_ms_ = calendar_ms;
  clock->follows_ = true;
  clock->real_start_ms_ = RealClock().MonotonicMs();
  clock->jumps_ = jumps;
  return clock;
}

uint64_t SimulatedClock::RealElapsedMs() const {
  if (!follows_) return 0;
  uint64_t now = RealClock().MonotonicMs();
  return now > real_start_ms_ ? now - real_start_ms_ : 0;
}

// Counts whole milliseconds and stops at the size of the correction: 10 seconds into a slew of -3
// ms, 5 would be made, which is cut to 3 and returned as -3.
int64_t SimulatedClock::SlewedMs(uint64_t mono) const {
  if (slew_ms_ == 0 || mono <= slew_mono_) return 0;
  int64_t made = static_cast<int64_t>((mono - slew_mono_) * kSlewUsPerSecond / 1000000);
  int64_t left = slew_ms_ < 0 ? -slew_ms_ : slew_ms_;
  if (made > left) made = left;
  return slew_ms_ < 0 ? -made : made;
}

void SimulatedClock::EndSlew() {
  uint64_t now = MonotonicMs();
  // Needs the old base_mono_ and slew_ms_, so both change only afterwards; CalendarMs reads the
  // same just before and after.
  calendar_base_ms_ += static_cast<int64_t>(now - base_mono_) + SlewedMs(now);
  base_mono_ = now;
  slew_ms_ = 0;
}

int SimulatedClock::Slew(int64_t delta_ms) {
  if (delta_ms > kSlewLimitMs || delta_ms < -kSlewLimitMs) return EINVAL;
  if (refuse_ != 0) return refuse_;
  // Has to run before slew_ms_ is replaced, or the old slew's progress would be lost. It also
  // leaves base_mono_ at the present moment, from which the new slew counts.
  EndSlew();
  slews_.push_back(delta_ms);
  slew_ms_ = delta_ms;
  slew_mono_ = base_mono_;
  return 0;
}

int64_t SimulatedClock::CalendarMs() {
  uint64_t mono = MonotonicMs();
  return calendar_base_ms_ + static_cast<int64_t>(mono - base_mono_) + SlewedMs(mono);
}

int64_t SimulatedClock::Calendar() { return FloorSeconds(CalendarMs()); }

int SimulatedClock::SetCalendarMs(int64_t ms) {
  // A refused set leaves the calendar, the records and a running slew as they were.
  if (refuse_ != 0) return refuse_;
  slew_ms_ = 0;
  sets_.push_back(FloorSeconds(ms));
  sets_ms_.push_back(ms);
  calendar_base_ms_ = ms;
  base_mono_ = MonotonicMs();
  return 0;
}

namespace {

std::unique_ptr<Clock>& Slot() {
  static std::unique_ptr<Clock> clock;
  return clock;
}

std::string Setting(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A whole decimal number, with an optional sign.
bool ParseSeconds(const std::string& text, int64_t* out) {
  if (text.empty()) return false;
  // strtoll reports overflow through errno but does not clear it on success, so a stale error
  // would reject a good number.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0') return false;
  *out = v;
  return true;
}

}  // namespace

std::unique_ptr<Clock> ClockFromEnvironment(std::string* error) {
  std::string kind = Setting("CLOCKWELL_CLOCK");
  if (kind.empty() || kind == "real") return std::make_unique<RealClock>();
  if (kind != "simulated") {
    *error = "CLOCKWELL_CLOCK=" + kind + " is not a clock: use real or simulated (empty or unset: real)";
    return nullptr;
  }
  // Now to the millisecond, so that a clock in step with the server's
  // shows no difference.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  int64_t start_ms = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  std::string at = Setting("CLOCKWELL_SIM_TIME");
  int64_t start = 0;
  if (!at.empty()) {
    if (!ParseSeconds(at, &start)) {
      *error = "CLOCKWELL_SIM_TIME=" + at + " is not a count of seconds since 1970 (empty or unset: now)";
      return nullptr;
    }
    start_ms = start * 1000;
  }
  std::string jump = Setting("CLOCKWELL_SIM_JUMP");
  if (!jump.empty() && jump != "0" && jump != "1") {
    *error = "CLOCKWELL_SIM_JUMP=" + jump + " is not known: use 1 or 0 (empty or unset: 0)";
    return nullptr;
  }
  return SimulatedClock::FollowingRealTime(start_ms, jump == "1");
}

Clock& TheClock() {
  if (!Slot()) {
    std::string error;
    Slot() = ClockFromEnvironment(&error);
    if (!Slot()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(2);
    }
  }
  return *Slot();
}

// Goes through TheClock, so this too may create the clock or end the process.
SimulatedClock* TheSimulatedClock() { return dynamic_cast<SimulatedClock*>(&TheClock()); }

// The clock held before is destroyed here, so references taken earlier from TheClock must not be
// used afterwards. Installing null makes the next TheClock call read the environment again.
void InstallClock(std::unique_ptr<Clock> clock) { Slot() = std::move(clock); }

}  // namespace w16
