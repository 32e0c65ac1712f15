// What a test reads of the timers.
#include "user/timers_state.h"
#include "w16test.h"

namespace w16test {
size_t TimerCount() { return w16::TheTimers().list.size(); }
}  // namespace w16test
