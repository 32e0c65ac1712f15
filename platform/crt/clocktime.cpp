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

// The computer's clock holds no date before 1980-01-01 00:00:00 local time.
constexpr int kFirstClockYear = 1980;

}  // namespace

time_t time(time_t* out) {
  // Modulo 2^32, as a 32-bit calendar time would run on.
  time_t now = static_cast<time_t>(static_cast<uint32_t>(w16::TheClock().Calendar()));
  if (out) *out = now;
  return now;
}

namespace {

// What refuses any setting of the clock to *t before the clock is asked:
// 0, or -1 with the reason kept.
int Refused(const time_t* t) {
  static const bool registered = (w16::OnPlatformReset(ForgetFailure), true);
  (void)registered;
  if (!t) return FailWithErrno(EFAULT);
  tm local;
  LocalTime(*t, &local);
  if (local.tm_year + 1900 < kFirstClockYear) return Fail(EINVAL, "The time is before 1980.");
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

}  // namespace

int stime(const time_t* t) {
  if (Refused(t) != 0) return -1;
  return Answer(w16::TheClock().SetCalendar(*t));
}

int slewtime(const time_t* t) {
  if (Refused(t) != 0) return -1;
  w16::Clock& clock = w16::TheClock();
  int64_t delta_ms = (static_cast<int64_t>(*t) - clock.Calendar()) * 1000;
  if (delta_ms > w16::kSlewLimitMs || delta_ms < -w16::kSlewLimitMs) return 1;
  return Answer(clock.Slew(delta_ms));
}

int stime_error() { return LastFailure().error; }

const char* stime_error_text() { return LastFailure().text; }

}  // namespace w16crt
