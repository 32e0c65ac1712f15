// The TZ text and the local time conversion: tzset, localtime, strftime,
// asctime and stime, on the simulated clock. Checked against the civil
// calendar computed here independently, and the round trip from a calendar
// time to local fields and back wherever local time is defined.
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/targets.h"
#include "w16crt.h"
#include "w16test.h"

namespace fuzz {
namespace {

// Days from 1970-01-01 to the given date of the proleptic Gregorian
// calendar (month 1..12).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int MonthDays(int y, int m0) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m0 == 1 && IsLeap(y) ? 29 : days[m0];
}
bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool Digit(char c) { return c >= '0' && c <= '9'; }

const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string Two(int v) { return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10); }

void CheckZone(const std::string& tz) {
  bool well_formed = tz.size() >= 4 && Letter(tz[0]) && Letter(tz[1]) && Letter(tz[2]) &&
                     (Digit(tz[3]) || ((tz[3] == '+' || tz[3] == '-') && tz.size() >= 5 && Digit(tz[4])));
  std::string standard = w16crt::tzname[0], summer = w16crt::tzname[1];
  if (!well_formed) {
    FUZZ_CHECK(standard == "EST" && summer == "EDT" && w16crt::timezone == 5 * 3600 && w16crt::daylight == 1,
               "a TZ not of the form gives the default zone");
    return;
  }
  FUZZ_CHECK(standard == tz.substr(0, 3), "standard name " + standard);
  FUZZ_CHECK(w16crt::daylight == 0 ? summer.empty() : summer.size() == 3 && Letter(summer[0]) && Letter(summer[1]) &&
                                                  Letter(summer[2]),
             "daylight name \"" + summer + "\"");
  // A number of hours that cannot wrap: the zone is exactly so many hours.
  size_t at = 3;
  bool negative = tz[at] == '-';
  if (tz[at] == '+' || tz[at] == '-') ++at;
  size_t digits = 0;
  while (at + digits < tz.size() && Digit(tz[at + digits])) ++digits;
  if (digits <= 5) {
    long hours = std::atol(tz.substr(at, digits).c_str());
    FUZZ_CHECK(w16crt::timezone == (negative ? -hours : hours) * 3600, "zone of " + std::to_string(hours) + " hours");
  }
}

void CheckLocal(w16crt::time_t t) {
  w16crt::tm* lt = w16crt::localtime(&t);
  FUZZ_CHECK(lt, "localtime gave nothing");
  w16crt::tm f = *lt;
  std::string when = std::to_string(t) + " in TZ " + (getenv("TZ") ? getenv("TZ") : "(unset)");
  FUZZ_CHECK(f.tm_sec >= 0 && f.tm_sec <= 59 && f.tm_min >= 0 && f.tm_min <= 59 && f.tm_hour >= 0 &&
                 f.tm_hour <= 23 && f.tm_mon >= 0 && f.tm_mon <= 11 && f.tm_year >= 70,
             "fields out of range at " + when);
  int year = f.tm_year + 1900;
  FUZZ_CHECK(f.tm_mday >= 1 && f.tm_mday <= MonthDays(year, f.tm_mon), "day of month at " + when);
  int64_t days = DaysFromCivil(year, f.tm_mon + 1, f.tm_mday);
  FUZZ_CHECK(f.tm_wday == static_cast<int>((days % 7 + 11) % 7), "weekday at " + when);
  FUZZ_CHECK(f.tm_yday == days - DaysFromCivil(year, 1, 1), "day of year at " + when);
  FUZZ_CHECK(f.tm_isdst == 0 || (f.tm_isdst == 1 && w16crt::daylight), "daylight flag at " + when);
  if (w16crt::daylight) {
    // May to September always lies within daylight saving, November to
    // March never, whatever the rule's year.
    if (f.tm_mon >= 4 && f.tm_mon <= 8) FUZZ_CHECK(f.tm_isdst == 1, "summer without daylight saving at " + when);
    if (f.tm_mon <= 2 || f.tm_mon >= 10) FUZZ_CHECK(f.tm_isdst == 0, "winter in daylight saving at " + when);
  }
  int64_t local = days * 86400 + f.tm_hour * 3600 + f.tm_min * 60 + f.tm_sec;
  int64_t standard = static_cast<int64_t>(t) - w16crt::timezone;
  if (standard >= 0) {
    FUZZ_CHECK(local - 3600 * f.tm_isdst + w16crt::timezone == t, "local time does not lead back at " + when);
  } else {
    FUZZ_CHECK(local == 3600 * f.tm_isdst, "before 1970 the local time is its start, at " + when);
  }

  // The program's format: all of it, or nothing when it does not fit.
  std::string full = std::string(kDays[f.tm_wday]) + " " + kMonths[f.tm_mon] + " " + Two(f.tm_mday) + " " +
                     Two(f.tm_hour) + ":" + Two(f.tm_min) + ":" + Two(f.tm_sec) + " " + std::to_string(year) + " " +
                     w16crt::tzname[f.tm_isdst ? 1 : 0];
  for (size_t size : {full.size(), full.size() + 1, size_t{256}}) {
    std::unique_ptr<char[]> out(new char[size]);
    size_t n = w16crt::strftime(out.get(), size, "%a %b %d %H:%M:%S %Y %Z", &f);
    if (size > full.size()) FUZZ_CHECK(n == full.size() && full == out.get(), "strftime at " + when);
    else FUZZ_CHECK(n == 0 && out[0] == '\0', "strftime into a buffer too small");
  }
  std::string text = w16crt::asctime(&f);
  std::string expected = std::string(kDays[f.tm_wday]) + " " + kMonths[f.tm_mon] + " " + Two(f.tm_mday) + " " +
                         Two(f.tm_hour) + ":" + Two(f.tm_min) + ":" + Two(f.tm_sec) + " " + std::to_string(year) +
                         "\n";
  FUZZ_CHECK(text == expected, "asctime \"" + text + "\" at " + when);

  // Setting the (simulated) clock: refused outside the local years 1980 to
  // 2107, else it holds the time set.
  // A fresh simulated clock each time, so its record of sets stays small.
  w16test::UseSimulatedClock(kClockStart);
  FUZZ_CHECK(w16test::ClockIsSimulated(), "the real clock is in use");
  int r = w16crt::stime(&t);
  if (year < 1980 || year > 2107) {
    FUZZ_CHECK(r == -1 && w16crt::stime_error() != 0 && w16test::SimCalendar() == kClockStart,
               "set outside 1980 to 2107 at " + when);
  } else {
    FUZZ_CHECK(r == 0 && w16test::SimCalendar() == t, "set at " + when);
    FUZZ_CHECK(w16crt::time(nullptr) == t, "time() after setting at " + when);
  }
}

// Any format: in a buffer of any size the text is all there or not at all,
// and nothing is written past the buffer.
void CheckFormat(w16crt::time_t t, const std::string& format) {
  w16crt::tm f = *w16crt::localtime(&t);
  std::vector<char> big(format.size() * 8 + 64);
  size_t n = w16crt::strftime(big.data(), big.size(), format.c_str(), &f);
  FUZZ_CHECK(n > 0 || big[0] == '\0', "strftime gave 0 and left text");
  std::string full(big.data(), n);
  FUZZ_CHECK(std::strlen(big.data()) == n, "strftime's count is not its length");
  if (n == 0) return;  // nothing of the format, or it did not fit even there
  for (size_t size = n > 8 ? n - 8 : 1; size <= n + 1; ++size) {
    std::unique_ptr<char[]> out(new char[size]);
    size_t m = w16crt::strftime(out.get(), size, format.c_str(), &f);
    if (size > n) FUZZ_CHECK(m == n && full == out.get(), "strftime into " + std::to_string(size) + " bytes");
    else FUZZ_CHECK(m == 0 && out[0] == '\0', "strftime of " + std::to_string(n) + " into " + std::to_string(size));
  }
}

}  // namespace

void Tz(const uint8_t* data, size_t size) {
  Input in(data, size);
  // Any time of the 32-bit count, 1970 to 2106.
  auto t = static_cast<w16crt::time_t>(in.Uint32());
  uint8_t unset = in.Byte();
  std::string rest = in.Rest();
  std::string tz = UpToNul(rest);
  std::string format = tz.size() < rest.size() ? UpToNul(rest.substr(tz.size() + 1)) : "";
  if (unset == 0xFF) unsetenv("TZ");
  else setenv("TZ", tz.c_str(), 1);
  w16crt::tzset();
  CheckZone(unset == 0xFF ? std::string() : tz);
  CheckLocal(t);
  // Either side of the time too: the round trip around a change of rule.
  CheckLocal(t + 3600);
  CheckLocal(t - 1);
  if (!format.empty()) CheckFormat(t, format);
}

}  // namespace fuzz
