// The run time's time functions and atol.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "clockcap.h"
#include "w16crt.h"
#include "w16test.h"

namespace {

// Runs each case with the TZ it names (null: unset) and puts the test
// process's own TZ back afterwards.
class CrtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w16test::ResetPlatform();
    if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
    w16test::UseSimulatedClock(796806000);
  }
  void TearDown() override {
    if (saved_tz_)
      setenv("TZ", saved_tz_->c_str(), 1);
    else
      unsetenv("TZ");
    w16test::UseRealClock();
    w16test::ResetPlatform();
  }

  static void UseZone(const char* tz) {
    if (tz)
      setenv("TZ", tz, 1);
    else
      unsetenv("TZ");
  }

  static std::string Shown(w16crt::time_t t) {
    char text[64];
    size_t n = w16crt::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y %Z", w16crt::localtime(&t));
    return n ? std::string(text, n) : "(did not fit)";
  }

 private:
  std::optional<std::string> saved_tz_;
};

// Zones are shown in July, where a daylight name shows in %Z.
constexpr w16crt::time_t kJuly1995 = 804859200;  // 1995-07-04 12:00:00 UTC

struct LocalCase {
  const char* tz;  // null: TZ unset
  w16crt::time_t t;
  const char* shown;
  int isdst;
  LONG west;
};

TEST_F(CrtTest, LocalTimeRules) {
  const LocalCase cases[] = {
      // Zones.
      {nullptr, kJuly1995, "Tue Jul 04 08:00:00 1995 EDT", 1, 18000},
      {"GMT0", kJuly1995, "Tue Jul 04 12:00:00 1995 GMT", 0, 0},
      {"PST8PDT", kJuly1995, "Tue Jul 04 05:00:00 1995 PDT", 1, 28800},
      {"MST+7MDT", kJuly1995, "Tue Jul 04 06:00:00 1995 MDT", 1, 25200},
      {"CET-1CEST", kJuly1995, "Tue Jul 04 14:00:00 1995 CES", 1, -3600},
      {"NZT-12", kJuly1995, "Wed Jul 05 00:00:00 1995 NZT", 0, -43200},
      {"HST10", kJuly1995, "Tue Jul 04 02:00:00 1995 HST", 0, 36000},
      {"abc3def", kJuly1995, "Tue Jul 04 10:00:00 1995 def", 1, 10800},
      {"AAA5BCDEF", kJuly1995, "Tue Jul 04 08:00:00 1995 BCD", 1, 18000},
      {"AAA5:30BBB", kJuly1995, "Tue Jul 04 08:00:00 1995 BBB", 1, 18000},  // whole hours
      {"AAA5BB", kJuly1995, "Tue Jul 04 07:00:00 1995 AAA", 0, 18000},  // two letters: none
      {"AAA5B1CDE", kJuly1995, "Tue Jul 04 07:00:00 1995 AAA", 0, 18000},  // the first letter starts it
      // Malformed zones: the default, whatever the text names.
      {"", kJuly1995, "Tue Jul 04 08:00:00 1995 EDT", 1, 18000},
      {"EST", kJuly1995, "Tue Jul 04 08:00:00 1995 EDT", 1, 18000},
      {"XYZ", kJuly1995, "Tue Jul 04 08:00:00 1995 EDT", 1, 18000},
      {"XYZ+", kJuly1995, "Tue Jul 04 08:00:00 1995 EDT", 1, 18000},
      {"XYZ-A5ABC", kJuly1995, "Tue Jul 04 08:00:00 1995 EDT", 1, 18000},
      {"XYZ/5ABC", kJuly1995, "Tue Jul 04 08:00:00 1995 EDT", 1, 18000},
      {"XYZ 5ABC", kJuly1995, "Tue Jul 04 08:00:00 1995 EDT", 1, 18000},
      {"XY5ABC", kJuly1995, "Tue Jul 04 08:00:00 1995 EDT", 1, 18000},
      {"1YZ5ABC", kJuly1995, "Tue Jul 04 08:00:00 1995 EDT", 1, 18000},
      // Before 1970 local time: the first moment of 1970.
      {nullptr, 0, "Thu Jan 01 00:00:00 1970 EST", 0, 18000},
      {nullptr, 17999, "Thu Jan 01 00:00:00 1970 EST", 0, 18000},
      {nullptr, -1, "Thu Jan 01 00:00:00 1970 EST", 0, 18000},
      {nullptr, INT32_MIN, "Thu Jan 01 00:00:00 1970 EST", 0, 18000},
      {nullptr, 18061, "Thu Jan 01 00:01:01 1970 EST", 0, 18000},
      {"GMT0", 0, "Thu Jan 01 00:00:00 1970 GMT", 0, 0},
      {"CET-1CEST", 0, "Thu Jan 01 01:00:00 1970 CET", 0, -3600},
      // First Sunday in April 1995, 01:59 and 02:00 standard time.
      {nullptr, 796805940, "Sun Apr 02 01:59:00 1995 EST", 0, 18000},
      {nullptr, 796806000, "Sun Apr 02 03:00:00 1995 EDT", 1, 18000},
      // Last Sunday in October 1995: hours 0 and 1 standard are still daylight.
      {nullptr, 814942800, "Sun Oct 29 01:00:00 1995 EDT", 1, 18000},
      {nullptr, 814949940, "Sun Oct 29 02:59:00 1995 EDT", 1, 18000},
      {nullptr, 814950000, "Sun Oct 29 02:00:00 1995 EST", 0, 18000},
      // Before 1987 daylight saving starts on the last Sunday in April.
      {nullptr, 513154800, "Sun Apr 06 02:00:00 1986 EST", 0, 18000},
      {nullptr, 514969140, "Sun Apr 27 01:59:00 1986 EST", 0, 18000},
      {nullptr, 514969200, "Sun Apr 27 03:00:00 1986 EDT", 1, 18000},
      {nullptr, 530693940, "Sun Oct 26 02:59:00 1986 EDT", 1, 18000},
      {nullptr, 530694000, "Sun Oct 26 02:00:00 1986 EST", 0, 18000},
      // 1987 is the first year of the first Sunday.
      {nullptr, 544604340, "Sun Apr 05 01:59:00 1987 EST", 0, 18000},
      {nullptr, 544604400, "Sun Apr 05 03:00:00 1987 EDT", 1, 18000},
      // The same rule in every year, whatever the host's zone files say.
      {"PST8PDT", 1269086400, "Sat Mar 20 04:00:00 2010 PST", 0, 28800},
      {"PST8PDT", 1288612800, "Mon Nov 01 04:00:00 2010 PST", 0, 28800},
      // Calendar edges.
      {nullptr, 951825600, "Tue Feb 29 07:00:00 2000 EST", 0, 18000},
      {nullptr, 820411200, "Sun Dec 31 07:00:00 1995 EST", 0, 18000},
      {"GMT0", INT32_MAX, "Tue Jan 19 03:14:07 2038 GMT", 0, 0},
      {"CET-1CEST", INT32_MAX, "Tue Jan 19 04:14:07 2038 CET", 0, -3600},
      // Past the 32-bit calendar time, to the end of the 32-bit count since 1900.
      {"GMT0", INT64_C(2147483648), "Tue Jan 19 03:14:08 2038 GMT", 0, 0},
      {nullptr, INT64_C(2240000000), "Mon Dec 24 17:13:20 2040 EST", 0, 18000},
      {nullptr, INT64_C(2225016000), "Wed Jul 04 08:00:00 2040 EDT", 1, 18000},
      {nullptr, INT64_C(4102444800), "Thu Dec 31 19:00:00 2099 EST", 0, 18000},
      {nullptr, INT64_C(4118385600), "Sun Jul 04 08:00:00 2100 EDT", 1, 18000},
      {"GMT0", INT64_C(4107542400), "Mon Mar 01 00:00:00 2100 GMT", 0, 0},  // 2100 is no leap year
      {nullptr, INT64_C(4294967295), "Sun Feb 07 01:28:15 2106 EST", 0, 18000},
      // The far ends of 64 bits: the first moment of 1970, the last of 9999.
      {nullptr, INT64_MIN, "Thu Jan 01 00:00:00 1970 EST", 0, 18000},
      {"GMT0", INT64_MAX, "Fri Dec 31 23:59:59 9999 GMT", 0, 0},
      {"CET-1CEST", INT64_MAX, "Fri Dec 31 23:59:59 9999 CET", 0, -3600},
  };
  for (const LocalCase& c : cases) {
    SCOPED_TRACE(std::string(c.tz ? c.tz : "(unset)") + " at " + std::to_string(c.t));
    UseZone("QQQ9RRR");  // a different zone first, so stale state shows
    w16crt::tzset();
    UseZone(c.tz);
    EXPECT_EQ(Shown(c.t), c.shown);
    EXPECT_EQ(w16crt::localtime(&c.t)->tm_isdst, c.isdst);
    EXPECT_EQ(w16crt::timezone, c.west);
  }
}

// The same rules written as POSIX TZ rules for the host C library, which
// computes them on its own: daylight saving from 02:00 standard time on the
// first Sunday in April (the last one before 1987) until 02:00 standard,
// 03:00 daylight, on the last Sunday in October.
struct HostRuleCase {
  const char* tz;
  const char* host_from_1987;
  const char* host_before_1987;
};

TEST_F(CrtTest, DaylightSavingAgreesWithTheHostLibraryFrom1970To2106) {
  const HostRuleCase cases[] = {
      {nullptr, "EST5EDT,M4.1.0/2,M10.5.0/3", "EST5EDT,M4.5.0/2,M10.5.0/3"},
      {"PST8PDT", "PST8PDT,M4.1.0/2,M10.5.0/3", "PST8PDT,M4.5.0/2,M10.5.0/3"},
      {"CET-1CEST", "CET-1CES,M4.1.0/2,M10.5.0/3", "CET-1CES,M4.5.0/2,M10.5.0/3"},
  };
  // Each hour of the weeks where the rule changes, and the second before it.
  const int64_t kDay = 86400;
  for (const HostRuleCase& c : cases) {
    SCOPED_TRACE(c.tz ? c.tz : "(unset)");
    int wrong = 0;
    for (int year = 1970; year <= 2106 && wrong < 5; ++year) {
      setenv("TZ", year < 1987 ? c.host_before_1987 : c.host_from_1987, 1);
      ::tzset();  // the host library reads TZ here only
      UseZone(c.tz);
      std::tm jan1{};
      jan1.tm_year = year - 1900;
      jan1.tm_mday = 1;
      const int64_t year_start = static_cast<int64_t>(::timegm(&jan1));
      for (int64_t first_day : {int64_t{85}, int64_t{290}}) {  // from late March, from mid-October
        for (int64_t hour = 0; hour < 24 * 40 && wrong < 5; ++hour) {
          for (int64_t back : {int64_t{0}, int64_t{1}}) {
            const int64_t t = year_start + first_day * kDay + hour * 3600 - back;
            const std::time_t host_t = static_cast<std::time_t>(t);
            std::tm host{};
            ASSERT_NE(::localtime_r(&host_t, &host), nullptr);
            const w16crt::time_t ours_t = t;
            const w16crt::tm ours = *w16crt::localtime(&ours_t);
            if (ours.tm_year != host.tm_year || ours.tm_yday != host.tm_yday || ours.tm_mon != host.tm_mon ||
                ours.tm_mday != host.tm_mday || ours.tm_wday != host.tm_wday || ours.tm_hour != host.tm_hour ||
                ours.tm_min != host.tm_min || ours.tm_sec != host.tm_sec || ours.tm_isdst != host.tm_isdst) {
              ++wrong;
              ADD_FAILURE() << "at " << t << ": ours " << ours.tm_year + 1900 << "-" << ours.tm_mon + 1 << "-"
                            << ours.tm_mday << " " << ours.tm_hour << ":" << ours.tm_min << ":" << ours.tm_sec
                            << " dst " << ours.tm_isdst << ", host's " << host.tm_year + 1900 << "-"
                            << host.tm_mon + 1 << "-" << host.tm_mday << " " << host.tm_hour << ":" << host.tm_min
                            << ":" << host.tm_sec << " dst " << host.tm_isdst;
            }
          }
        }
      }
    }
  }
}

TEST_F(CrtTest, TzsetPublishesTheZone) {
  const struct {
    const char* tz;
    int daylight;
    const char* standard;
    const char* summer;
  } cases[] = {
      {nullptr, 1, "EST", "EDT"}, {"GMT0", 0, "GMT", ""}, {"CET-1CEST", 1, "CET", "CES"},
      {"XYZ+", 1, "EST", "EDT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz ? c.tz : "(unset)");
    UseZone(c.tz);
    w16crt::tzset();
    EXPECT_EQ(w16crt::daylight, c.daylight);
    EXPECT_STREQ(w16crt::tzname[0], c.standard);
    EXPECT_STREQ(w16crt::tzname[1], c.summer);
  }
}

TEST_F(CrtTest, LocalTimeFields) {
  UseZone("GMT0");
  const w16crt::time_t t = 820411200;  // 1995-12-31 12:00:00
  const w16crt::tm* lt = w16crt::localtime(&t);
  ASSERT_NE(lt, nullptr);
  EXPECT_EQ(lt->tm_year, 95);
  EXPECT_EQ(lt->tm_mon, 11);
  EXPECT_EQ(lt->tm_mday, 31);
  EXPECT_EQ(lt->tm_yday, 364);
  EXPECT_EQ(lt->tm_wday, 0);
  EXPECT_EQ(lt->tm_hour, 12);
  EXPECT_EQ(w16crt::localtime(nullptr), nullptr);
}

TEST_F(CrtTest, ZoneIsReadAgainAtEachConversion) {
  const w16crt::time_t t = 804859200;
  UseZone("GMT0");
  EXPECT_EQ(Shown(t), "Tue Jul 04 12:00:00 1995 GMT");
  UseZone("PST8PDT");  // no tzset between
  EXPECT_EQ(Shown(t), "Tue Jul 04 05:00:00 1995 PDT");
}

struct FormatCase {
  const char* format;
  size_t size;
  const char* text;  // "" with 0 returned: did not fit
  size_t result;
};

// Fields out of their range (a caller's own tm) come out as "%0*ld" writes
// them: the sign within the width, zeros after it.
TEST_F(CrtTest, StrftimeWritesWildFieldsAsPrintfDoes) {
  w16crt::tm wild{};
  wild.tm_mday = -5;
  wild.tm_hour = 123;
  wild.tm_min = -50;
  wild.tm_sec = 7;
  wild.tm_year = -1901;  // the year -1
  char out[64];
  ASSERT_GT(w16crt::strftime(out, sizeof out, "%d|%H|%M|%S|%Y", &wild), 0u);
  EXPECT_STREQ(out, "-5|123|-50|07|-1");
  wild.tm_year = 8100 - 1900;
  wild.tm_mday = 0;
  ASSERT_GT(w16crt::strftime(out, sizeof out, "%Y %d", &wild), 0u);
  EXPECT_STREQ(out, "8100 00");
}

TEST_F(CrtTest, StrftimeConversionsAndRoom) {
  UseZone(nullptr);
  const w16crt::time_t t = 796806000 + 3 * 86400 + 5 * 3600 + 7 * 60 + 9;  // Wed Apr 05 08:07:09 EDT
  const w16crt::tm* lt = w16crt::localtime(&t);
  const FormatCase cases[] = {
      {"%a %b %d %H:%M:%S %Y %Z", 256, "Wed Apr 05 08:07:09 1995 EDT", 28},
      {"%a %b %d %H:%M:%S %Y %Z", 29, "Wed Apr 05 08:07:09 1995 EDT", 28},
      {"%a %b %d %H:%M:%S %Y %Z", 28, "", 0},
      {"%Y", 5, "1995", 4},
      {"%Y", 4, "", 0},
      {"", 1, "", 0},
      {"x", 1, "", 0},
      {"100%% at %H", 32, "100% at 08", 10},
      {"%q and %", 32, "%q and %", 8},
      {"%Z", 0, nullptr, 0},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " in " + std::to_string(c.size));
    char out[256];
    std::fill(std::begin(out), std::end(out), '#');
    EXPECT_EQ(w16crt::strftime(out, c.size, c.format, lt), c.result);
    if (c.text)
      EXPECT_STREQ(out, c.text);
    else
      EXPECT_EQ(out[0], '#');  // a size of 0 writes nothing at all
  }
}

TEST_F(CrtTest, AsctimeForm) {
  const struct {
    const char* tz;
    w16crt::time_t t;
    const char* text;
  } cases[] = {
      {nullptr, 0, "Thu Jan 01 00:00:00 1970\n"},
      {nullptr, 796806000, "Sun Apr 02 03:00:00 1995\n"},
      {"GMT0", INT32_MAX, "Tue Jan 19 03:14:07 2038\n"},
      {"GMT0", INT64_C(4294967295), "Sun Feb 07 06:28:15 2106\n"},
  };
  for (const auto& c : cases) {
    UseZone(c.tz);
    EXPECT_STREQ(w16crt::asctime(w16crt::localtime(&c.t)), c.text);
  }
  EXPECT_EQ(w16crt::asctime(nullptr), nullptr);
}

TEST_F(CrtTest, Atol) {
  const struct {
    const char* text;
    LONG value;
  } cases[] = {
      {"", 0},
      {"0", 0},
      {"3600", 3600},
      {"12abc", 12},
      {"abc", 0},
      {"  \t-90", -90},
      {"+45", 45},
      {"- 5", 0},
      {"+-5", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", INT32_MIN},  // 32-bit arithmetic wraps
      {"4294967297", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(w16crt::atol(c.text), c.value);
  }
  EXPECT_EQ(w16crt::atol(nullptr), 0);
}

TEST_F(CrtTest, TimeReadsTheClock) {
  w16test::SimSetCalendar(796806000);
  w16crt::time_t stored = 0;
  EXPECT_EQ(w16crt::time(&stored), 796806000);
  EXPECT_EQ(stored, 796806000);
  w16test::SimAdvanceMs(2500);
  EXPECT_EQ(w16crt::time(nullptr), 796806002);
  // Past 2038 and past 2106 the clock reads on, without a wrap.
  for (int64_t t : {INT64_C(2147483647), INT64_C(2240000000), INT64_C(4294967295), INT64_C(4294967296)}) {
    w16test::SimSetCalendar(t);
    EXPECT_EQ(w16crt::time(nullptr), t);
  }
}

TEST_F(CrtTest, StimeSetsTheClock) {
  const w16crt::time_t t = 814950000;
  ASSERT_EQ(w16crt::stime(&t), 0);
  EXPECT_EQ(w16test::SimSets(), std::vector<int64_t>{814950000});
  EXPECT_EQ(w16crt::time(nullptr), t);
  EXPECT_EQ(w16crt::stime_error(), 0);
}

struct RefusalCase {
  const char* what;
  int refuse;   // errno the clock itself gives, or 0
  int inject;   // errno injected into stime, or 0
  const char* tz;
  w16crt::time_t t;
  int error;
  const char* text;
};

TEST_F(CrtTest, StimeRefusalLeavesTheClockAndSaysWhy) {
  const RefusalCase cases[] = {
      {"clock refuses", EPERM, 0, nullptr, 814950000, EPERM, "Operation not permitted"},
      {"injected", 0, EACCES, nullptr, 814950000, EACCES, "Permission denied"},
      {"before 1980 local", 0, 0, nullptr, 315550799, EINVAL, "The time is before 1980."},
      {"before 1980 in GMT", 0, 0, "GMT0", 315532799, EINVAL, "The time is before 1980."},
      {"before 1970", 0, 0, nullptr, -5, EINVAL, "The time is before 1980."},
      {"after 2107 in GMT", 0, 0, "GMT0", INT64_C(4354819200), EINVAL, "The time is after 2107."},
      {"after 2107 local", 0, 0, "CET-1CEST", INT64_C(4354815600), EINVAL, "The time is after 2107."},
      {"far future", 0, 0, nullptr, INT64_MAX, EINVAL, "The time is after 2107."},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    UseZone(c.tz);
    w16test::SimSetCalendar(796806000);
    w16test::SimRefuseSets(c.refuse);
    if (c.inject) w16test::FailNext(w16test::Op::Stime, 1, c.inject);
    errno = 0;
    EXPECT_EQ(w16crt::stime(&c.t), -1);
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(w16crt::stime_error(), c.error);
    EXPECT_STREQ(w16crt::stime_error_text(), c.text);
    EXPECT_TRUE(w16test::SimSets().empty());
    EXPECT_EQ(w16crt::time(nullptr), 796806000);
    w16test::SimRefuseSets(0);
    w16test::ResetFaults();
  }
}

TEST_F(CrtTest, StimeAcceptsTheFirstMomentOf1980AndForgetsOldFailures) {
  const struct {
    const char* tz;
    w16crt::time_t t;
  } cases[] = {{nullptr, 315550800},
               {"GMT0", 315532800},
               {"CET-1CEST", 315529200},
               // The other end: the last second of 2107, and times past the 32-bit ones.
               {"GMT0", INT64_C(4354819199)},
               {nullptr, INT64_C(4354837199)},
               {nullptr, INT64_C(2240000000)},
               {nullptr, INT64_C(4294967295)}};
  for (const auto& c : cases) {
    UseZone(c.tz);
    w16test::FailNext(w16test::Op::Stime, 1, EPERM);
    ASSERT_EQ(w16crt::stime(&c.t), -1);
    ASSERT_EQ(w16crt::stime(&c.t), 0);
    EXPECT_EQ(w16crt::stime_error(), 0);
    EXPECT_STREQ(w16crt::stime_error_text(), "");
    EXPECT_EQ(w16crt::time(nullptr), c.t);
  }
}

// The real driver, only where setting the clock cannot succeed.
TEST_F(CrtTest, RealClockWithoutTheCapabilityRefuses) {
  if (!w16test::LacksClockCapability()) GTEST_SKIP() << "this process may set the clock";
  w16test::UseRealClock();
  const w16crt::time_t now = w16crt::time(nullptr);
  EXPECT_EQ(w16crt::stime(&now), -1);
  EXPECT_EQ(w16crt::stime_error(), EPERM);
  EXPECT_STREQ(w16crt::stime_error_text(), "Operation not permitted");
}

}  // namespace
