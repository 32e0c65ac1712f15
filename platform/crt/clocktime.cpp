// time and stime over the platform's clock, which holds UTC.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "clock/clock.h"
#include "localtime.h"
#include "w16test.h"

namespace w16crt {

namespace {

// Why the last stime failed; error 0 after a success.
struct SetFailure {
  int error = 0;
  char text[128] = "";
};

SetFailure& LastFailure() {
  static SetFailure failure;
  static const w16::ResetWithPlatform reset([] { failure = SetFailure{}; });
  return failure;
}

void ForgetFailure() { LastFailure() = SetFailure{}; }

int Fail(int error, const char* text) {
  SetFailure& f = LastFailure();
  f.error = error;
  std::snprintf(f.text, sizeof f.text, "%s", text);
  errno = error;
  return -1;
}

int FailWithErrno(int error) {
  if (error == 0) error = EPERM;  // a refusal always has a reason
  return Fail(error, std::strerror(error));
}

// The computer's clock holds local dates of the years 1980 to 2107.
constexpr int kFirstClockYear = 1980;
constexpr int kLastClockYear = 2107;

}  // namespace

time_t time(time_t* out) {
  time_t now = w16::TheClock().Calendar();
  if (out) *out = now;
  return now;
}

namespace {

// What refuses any setting of the clock to `seconds` before the clock is
// asked: 0, or -1 with the reason kept.
int Refused(time_t seconds) {
  tm local;
  LocalTime(seconds, &local);
  if (local.tm_year + 1900 < kFirstClockYear) return Fail(EINVAL, "The time is before 1980.");
  if (local.tm_year + 1900 > kLastClockYear) return Fail(EINVAL, "The time is after 2107.");
  int error = 0;
  if (w16::InjectedFault(w16test::Op::Stime, &error)) return FailWithErrno(error);
  return 0;
}

// The clock's answer, an errno value or 0, as stime returns it.
int Answer(int error) {
  if (error != 0) return FailWithErrno(error);
  ForgetFailure();
  return 0;
}

// Slews the clock by `delta_ms`: 1, leaving it alone, when that is further
// than the clock slews; else as stime returns.
int SlewBy(int64_t delta_ms) {
  if (delta_ms > w16::kSlewLimitMs || delta_ms < -w16::kSlewLimitMs) return 1;
  return Answer(w16::TheClock().Slew(delta_ms));
}

}  // namespace

int stime(const time_t* t) {
  if (!t) return FailWithErrno(EFAULT);
  if (Refused(*t) != 0) return -1;
  return Answer(w16::TheClock().SetCalendar(*t));
}

int64_t time_ms() { return w16::TheClock().CalendarMs(); }

int stime_ms(int64_t ms) {
  if (Refused(w16::FloorSeconds(ms)) != 0) return -1;
  return Answer(w16::TheClock().SetCalendarMs(ms));
}

int slewtime_ms(int64_t ms) {
  if (Refused(w16::FloorSeconds(ms)) != 0) return -1;
  return SlewBy(ms - w16::TheClock().CalendarMs());
}

int slewtime(const time_t* t) {
  if (!t) return FailWithErrno(EFAULT);
  if (Refused(*t) != 0) return -1;
  return SlewBy((static_cast<int64_t>(*t) - w16::TheClock().Calendar()) * 1000);
}

int stime_error() { return LastFailure().error; }

const char* stime_error_text() { return LastFailure().text; }

}  // namespace w16crt
