// Shared inside the run time's time functions.
#pragma once

#include "w16crt.h"

namespace w16crt {

// The local time of `t` by the zone tzset loaded last, into `out`.
void LocalTime(time_t t, tm* out);

}  // namespace w16crt
