#include "clock.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "w16test.h"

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
  if (clock_settime(CLOCK_REALTIME, &ts) != 0) return errno ? errno : EPERM;
  return 0;
}

SimulatedClock::SimulatedClock(int64_t calendar_seconds)
    : calendar_base_ms_(calendar_seconds * 1000) {}

int64_t SimulatedClock::Calendar() {
  int64_t ms = calendar_base_ms_ + static_cast<int64_t>(now_ms_ - base_mono_);
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

int SimulatedClock::SetCalendar(int64_t seconds) {
  if (refuse_ != 0) return refuse_;
  sets_.push_back(seconds);
  calendar_base_ms_ = seconds * 1000;
  base_mono_ = now_ms_;
  return 0;
}

namespace {

std::unique_ptr<Clock>& Slot() {
  static std::unique_ptr<Clock> clock;
  return clock;
}

std::unique_ptr<Clock> ClockFromEnvironment() {
  const char* kind = std::getenv("CLOCKWELL_CLOCK");
  if (kind && std::string(kind) == "simulated") {
    int64_t start = RealClock().Calendar();
    if (const char* t = std::getenv("CLOCKWELL_SIM_TIME")) {
      char* end = nullptr;
      long long v = std::strtoll(t, &end, 10);
      if (end && end != t) start = v;
    }
    return std::make_unique<SimulatedClock>(start);
  }
  return std::make_unique<RealClock>();
}

}  // namespace

Clock& TheClock() {
  if (!Slot()) Slot() = ClockFromEnvironment();
  return *Slot();
}

SimulatedClock* TheSimulatedClock() { return dynamic_cast<SimulatedClock*>(&TheClock()); }

void InstallClock(std::unique_ptr<Clock> clock) { Slot() = std::move(clock); }

}  // namespace w16

namespace w16test {

void UseSimulatedClock(int64_t calendar_seconds) {
  w16::InstallClock(std::make_unique<w16::SimulatedClock>(calendar_seconds));
}
void UseRealClock() { w16::InstallClock(std::make_unique<w16::RealClock>()); }
bool ClockIsSimulated() { return w16::TheClock().Simulated(); }

void SimSetCalendar(int64_t calendar_seconds) {
  if (auto* sim = w16::TheSimulatedClock()) sim->Place(calendar_seconds);
}
int64_t SimCalendar() { return w16::TheClock().Calendar(); }
void SimAdvanceMs(uint64_t ms) {
  if (auto* sim = w16::TheSimulatedClock()) sim->Advance(ms);
}
void SimRefuseSets(int error) {
  if (auto* sim = w16::TheSimulatedClock()) sim->RefuseSets(error);
}
const std::vector<int64_t>& SimSets() {
  static const std::vector<int64_t> none;
  auto* sim = w16::TheSimulatedClock();
  return sim ? sim->Sets() : none;
}

}  // namespace w16test
