// The tests' hold on the clock: the simulated clock installed, placed,
// advanced, and every set it took.
#include <memory>
#include <vector>

#include "clock/clock.h"
#include "w16test.h"

namespace w16test {

// Passes test calls on to whichever clock is installed at that moment. Reading the calendar goes
// through TheClock and so works with either clock, while placing, advancing and refusing sets go
// through TheSimulatedClock and do nothing when that yields null. A test therefore calls
// UseSimulatedClock before it steers time.
void UseSimulatedClock(int64_t calendar_seconds) {
  w16::InstallClock(std::make_unique<w16::SimulatedClock>(calendar_seconds));
}
void UseRealClock() { w16::InstallClock(std::make_unique<w16::RealClock>()); }
bool ClockIsSimulated() { return w16::TheClock().Simulated(); }

void SimSetCalendar(int64_t calendar_seconds) {
  if (auto* sim = w16::TheSimulatedClock()) sim->Place(calendar_seconds);
}
int64_t SimCalendar() { return w16::TheClock().Calendar(); }
int64_t SimCalendarMs() { return w16::TheClock().CalendarMs(); }
void SimAdvanceMs(uint64_t ms) {
  if (auto* sim = w16::TheSimulatedClock()) sim->Advance(ms);
}
void SimRefuseSets(int error) {
  if (auto* sim = w16::TheSimulatedClock()) sim->RefuseSets(error);
}
const std::vector<int64_t>& SimSets() {
  // Static because the function returns a reference: a local list would be gone before the caller
  // could read it.
  static const std::vector<int64_t> none;
  auto* sim = w16::TheSimulatedClock();
  return sim ? sim->Sets() : none;
}
const std::vector<int64_t>& SimSetsMs() {
  static const std::vector<int64_t> none;
  auto* sim = w16::TheSimulatedClock();
  return sim ? sim->SetsMs() : none;
}
const std::vector<int64_t>& SimSlews() {
  static const std::vector<int64_t> none;
  auto* sim = w16::TheSimulatedClock();
  return sim ? sim->Slews() : none;
}

}  // namespace w16test
