// localtime: calendar time to local date and time by the run time's rules.

#include "localtime.h"

#include <cstdint>

namespace w16crt {

namespace {

constexpr int64_t kDay = 86400;
// 9999-12-31 23:59:59, the last local time shown: four-digit years only.
constexpr int64_t kLastLocal = 253402300799;
// Days in 400 Gregorian years, a whole number of weeks.
constexpr int64_t kDaysIn400Years = 146097;

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 1 && IsLeap(year) ? 29 : days[month];
}

// Day of the year of the first day of `month`.
int YdayOf(int year, int month) {
  int yday = 0;
  for (int m = 0; m < month; ++m) yday += DaysInMonth(year, m);
  return yday;
}

// Seconds since 1970-01-01 00:00:00 (not negative) into date and time fields.
void Breakdown(int64_t seconds, tm* out) {
  int64_t days = seconds / kDay;
  int64_t rest = seconds % kDay;
  out->tm_hour = static_cast<int>(rest / 3600);
  out->tm_min = static_cast<int>(rest / 60 % 60);
  out->tm_sec = static_cast<int>(rest % 60);
  out->tm_wday = static_cast<int>((days + 4) % 7);  // 1970-01-01 was a Thursday

  int year = 1970;
  year += static_cast<int>(days / kDaysIn400Years) * 400;
  days %= kDaysIn400Years;
  while (days >= (IsLeap(year) ? 366 : 365)) {
    days -= IsLeap(year) ? 366 : 365;
    ++year;
  }
  out->tm_year = year - 1900;
  out->tm_yday = static_cast<int>(days);
  int month = 0;
  while (days >= DaysInMonth(year, month)) {
    days -= DaysInMonth(year, month);
    ++month;
  }
  out->tm_mon = month;
  out->tm_mday = static_cast<int>(days) + 1;
  out->tm_isdst = 0;
}

// Day of the year of the Sunday on or before `yday`, given its weekday.
int SundayOnOrBefore(int yday, int wday) { return yday - wday; }

// Whether a standard local time lies within daylight saving: from 02:00 on
// the first Sunday in April (the last one before 1987) up to 02:00 on the
// last Sunday in October, both in standard time.
bool InDaylightSaving(const tm& standard) {
  int year = standard.tm_year + 1900;
  // Weekday of any day of this year, from the one we know.
  auto wday_of = [&](int yday) { return ((standard.tm_wday + yday - standard.tm_yday) % 7 + 7) % 7; };

  int start;
  if (year < 1987) {
    int april30 = YdayOf(year, 3) + 29;
    start = SundayOnOrBefore(april30, wday_of(april30));
  } else {
    int april7 = YdayOf(year, 3) + 6;
    start = SundayOnOrBefore(april7, wday_of(april7));
  }
  int october31 = YdayOf(year, 9) + 30;
  int end = SundayOnOrBefore(october31, wday_of(october31));

  int yday = standard.tm_yday;
  bool after_start = yday > start || (yday == start && standard.tm_hour >= 2);
  bool before_end = yday < end || (yday == end && standard.tm_hour < 2);
  return after_start && before_end;
}

}  // namespace

void LocalTime(time_t t, tm* out) {
  tzset();
  // Both bounds keep the arithmetic well inside 64 bits.
  int64_t local = t < -kLastLocal ? -kLastLocal : t > kLastLocal ? kLastLocal : t;
  local -= timezone;
  if (local < 0) local = 0;  // no local time before 1970
  if (local > kLastLocal) local = kLastLocal;
  Breakdown(local, out);
  if (daylight && InDaylightSaving(*out)) {
    Breakdown(local + 3600 > kLastLocal ? kLastLocal : local + 3600, out);
    out->tm_isdst = 1;
  }
}

tm* localtime(const time_t* t) {
  static tm result;
  if (!t) return nullptr;
  LocalTime(*t, &result);
  return &result;
}

}  // namespace w16crt
