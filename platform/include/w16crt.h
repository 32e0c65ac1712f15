// The run time's time functions and atol, with the local time rules of the
// 16-bit run time rather than the host C library's: a TZ of the form
// "EST5EDT" (default "EST" 5 hours west, daylight "EDT"), daylight saving
// from the first Sunday in April (the last one before 1987) to the last
// Sunday in October, and no local time before 1970. Calendar time is
// 64-bit, so every time from 1970 to 2106 (and on) is held.
// Program files write `using namespace w16crt;` after their includes; they
// never include <ctime> or <cstdlib>, so the names do not clash.
#pragma once

#include <cstddef>
#include <cstdint>

#include "w16types.h"

namespace w16crt {

// Seconds since 1970-01-01 00:00:00 UTC, signed 64-bit.
typedef int64_t time_t;

struct tm {
  int tm_sec;    // 0..59
  int tm_min;    // 0..59
  int tm_hour;   // 0..23
  int tm_mday;   // 1..31
  int tm_mon;    // 0..11
  int tm_year;   // years since 1900
  int tm_wday;   // 0..6, Sunday 0
  int tm_yday;   // 0..365
  int tm_isdst;  // 1 within daylight saving
};

// The zone, as the last tzset left it: seconds west of UTC, whether daylight
// saving applies, and the standard and daylight names ("" when none).
extern LONG timezone;
extern int daylight;
extern char* tzname[2];

// Reads TZ from the environment into the zone above.
void tzset();

// The calendar time; also stored through `out` unless it is null.
time_t time(time_t* out);

// Sets the computer's clock. Returns 0, or -1 when the clock was left as it
// was: stime_error() then gives the errno value and stime_error_text() the
// reason. A time whose local date the computer's clock cannot hold, before
// 1980 or after 2107 (the DOS date's years), is refused (EINVAL).
int stime(const time_t* t);
// Moves the computer's clock to *t gradually (slews it). Returns 0 when the
// slew is under way; 1 when *t is further off than the clock slews, and the
// clock was left alone (step it with stime instead); -1 as stime does.
int slewtime(const time_t* t);
int stime_error();
const char* stime_error_text();

// The calendar time and its setting to the millisecond (milliseconds since
// 1970), with the rules and failures of time and stime.
int64_t time_ms();
int stime_ms(int64_t ms);
int slewtime_ms(int64_t ms);

// Local time by the zone in TZ, in a buffer shared by all calls. A local
// time before 1970 is its first moment, one after 9999 the last of 9999.
tm* localtime(const time_t* t);

// Conversions %a %b %d %H %M %S %Y %Z and %%. Returns the number of
// characters written, or 0 when they and the terminator do not fit.
size_t strftime(char* out, size_t size, const char* format, const tm* when);

// "Thu Jan 01 00:00:00 1970\n", in a buffer shared by all calls.
char* asctime(const tm* when);

// Leading white space, an optional sign, decimal digits up to the first
// other character; 32-bit arithmetic that wraps on overflow.
LONG atol(const char* text);

}  // namespace w16crt
