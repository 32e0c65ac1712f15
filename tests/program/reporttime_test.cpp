// ReportTime in the running program: the lines it writes, the boxes it shows
// and what it does to the clock.
#include "case_name.h"
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clockcap.h"
#include "harness.h"
#include "log/log.h"
#include "net/net.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "timeresult/timeresult.h"
#include "w16crt.h"

namespace {

using harness::ProgramTest;

// The host counts seconds from 1900 in 32 bits, so this is subtracted to get calendar time. A
// value below it belongs to the next era and gains 4294967296 - 2208988800 = 2085978496 instead:
// 154021504 becomes 2240000000, in 2040.
constexpr DWORD kEpoch = 2208988800u;             // 1970-01-01 00:00:00 UTC
constexpr DWORD kJuly1995 = kEpoch + 804859200u;  // 1995-07-04 12:00:00 UTC

// The zone is the default one unless a case says otherwise; the test
// process's own TZ comes back afterwards.
class ReportTimeTest : public ProgramTest {
 protected:
  // The base class sets up first. TZ is then removed so that the EST and EDT in the expected lines
  // do not depend on the machine running the test.
  void SetUp() override {
    ProgramTest::SetUp();
    if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
    unsetenv("TZ");
  }
  void TearDown() override {
    // The optional tells a TZ that was unset from one that was set but empty, so each comes back
    // as it was.
    if (saved_tz_)
      setenv("TZ", saved_tz_->c_str(), 1);
    else
      unsetenv("TZ");
    // CorrectionSeconds is a global of the program and would otherwise carry over into the next
    // test in this process.
    CorrectionSeconds = 0;
    ProgramTest::TearDown();
  }

  // The rows of the log with text, in order.
  std::vector<std::string> LogLines() {
    // Blank rows are dropped, so the expected lists hold just the written lines and say nothing
    // about their row numbers.
    std::vector<std::string> lines;
    for (const std::string& row : screen().Rows(MainWindow))
      if (!row.empty()) lines.push_back(row);
    return lines;
  }

  // Runs the program, calls `report` from its loop as the end of a query
  // would (after the query opened its log), and keeps what the log showed.
  void RunReport(const std::function<void()>& report, bool answer_box = false) {
    // The steps are queued here and carried out inside Run. A report that opens a box does not
    // return until the box is answered, so the answer must stand between the report and the look
    // at the log; without it the last step would see the log as it was with the box still open.
    screen().Then([&] {
      LogReset();
      report();
    });
    if (answer_box) screen().Answer(IDOK);
    screen().Then([&] { lines_ = LogLines(); });
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(screen().Stuck());
  }

  std::vector<std::string> lines_;

 private:
  std::optional<std::string> saved_tz_;
};

// `correction` matters to the expected lines only where `update` is 1; with `update` 0 the host's
// own time is shown and `sets` stays empty.
struct ReportCase {
  const char* name;
  DWORD value;
  LONG correction;
  INT16 update;
  INT16 tcp;
  // 64 bits wide, since some rows put the clock past 2147483647 and expect differences that do not
  // fit in 32 bits.
  int64_t clock;  // the computer's clock when the time arrives
  std::vector<std::string> lines;
  std::vector<int64_t> sets;  // what the clock was set to
};

// Without a set, the difference is the clock minus the host's time: 804859290 - 804859200 = 90,
// positive when the computer is ahead. After a set it is 0, and the line shows the corrected time:
// 804859200 + 3600 = 804862800 is 09:00:00 EDT. In calendar_time_0 the date is held at midnight of
// 1970 although EST would still be in 1969, yet the difference is counted from the true 0.
const ReportCase kReportCases[] = {
    {"calendar_time_0", kEpoch, 0, 0, 1, 1700000000,
     {"Time from host using TCP/IP = Thu Jan 01 00:00:00 1970 EST", "The difference is 1700000000 seconds"},
     {}},
    {"first_after_wrap", 1, 0, 0, 0, 2085978497 + 90,
     {"Time from host using UDP/IP = Thu Feb 07 01:28:17 2036 EST", "The difference is 90 seconds"},
     {}},
    {"last_after_wrap", 61505151, 0, 0, 1, 2147483647 - 90,
     {"Time from host using TCP/IP = Mon Jan 18 22:14:07 2038 EST", "The difference is -90 seconds"},
     {}},
    // The era rule: below 1970's value the count runs on from its wrap in 2036.
    {"wrap_itself", 0, 0, 0, 1, 2085978496,
     {"Time from host using TCP/IP = Thu Feb 07 01:28:16 2036 EST", "The difference is 0 seconds"},
     {}},
    {"last_before_wrap", 4294967295u, 0, 0, 1, 2085978495,
     {"Time from host using TCP/IP = Thu Feb 07 01:28:15 2036 EST", "The difference is 0 seconds"},
     {}},
    {"past_32_bit_calendar", 61505152, 0, 0, 1, INT64_C(2147483648) + 90,
     {"Time from host using TCP/IP = Mon Jan 18 22:14:08 2038 EST", "The difference is 90 seconds"},
     {}},
    {"set_in_2040", 154021504, 0, 1, 1, INT64_C(2240000000),
     {"System time set to Mon Dec 24 17:13:20 2040 EST", "The difference is 0 seconds"},
     {INT64_C(2240000000)}},
    {"summer_2040_90_behind", 139037504, 0, 0, 0, INT64_C(2225016000) - 90,
     {"Time from host using UDP/IP = Wed Jul 04 08:00:00 2040 EDT", "The difference is -90 seconds"},
     {}},
    {"set_in_2099", 2016466304, 0, 1, 1, 1700000000,
     {"System time set to Thu Dec 31 19:00:00 2099 EST", "The difference is 0 seconds"},
     {INT64_C(4102444800)}},
    {"set_to_the_last_second", 2208988799u, 0, 1, 1, 1700000000,
     {"System time set to Sun Feb 07 01:28:15 2106 EST", "The difference is 0 seconds"},
     {INT64_C(4294967295)}},
    // Differences past 32 bits, either way.
    {"clock_in_2106_server_in_1970", kEpoch, 0, 0, 1, INT64_C(4294967295),
     {"Time from host using TCP/IP = Thu Jan 01 00:00:00 1970 EST", "The difference is 4294967295 seconds"},
     {}},
    {"clock_in_1970_server_in_2106", 2208988799u, 0, 0, 1, 0,
     {"Time from host using TCP/IP = Sun Feb 07 01:28:15 2106 EST", "The difference is -4294967295 seconds"},
     {}},
    {"clock_90_ahead", kJuly1995, 0, 0, 1, 804859200 + 90,
     {"Time from host using TCP/IP = Tue Jul 04 08:00:00 1995 EDT", "The difference is 90 seconds"},
     {}},
    {"clock_90_behind", kJuly1995, 0, 0, 0, 804859200 - 90,
     {"Time from host using UDP/IP = Tue Jul 04 08:00:00 1995 EDT", "The difference is -90 seconds"},
     {}},
    {"correction_without_setting", kJuly1995, 3600, 0, 1, 804859200 + 90,
     {"Time from host using TCP/IP = Tue Jul 04 08:00:00 1995 EDT", "The difference is 90 seconds"},
     {}},
    {"correction_with_setting", kJuly1995, 3600, 1, 1, 804859200 + 90,
     {"System time set to Tue Jul 04 09:00:00 1995 EDT", "The difference is 0 seconds"},
     {804862800}},
    {"negative_correction_with_setting", kJuly1995, -90, 1, 0, 1700000000,
     {"System time set to Tue Jul 04 07:58:30 1995 EDT", "The difference is 0 seconds"},
     {804859110}},
    {"setting_over_udp", kEpoch + 315550800, 0, 1, 0, 1700000000,
     {"System time set to Tue Jan 01 00:00:00 1980 EST", "The difference is 0 seconds"},
     {315550800}},
};

class ReportLinesTest : public ReportTimeTest, public ::testing::WithParamInterface<ReportCase> {};
PRINT_CASE_AS_NAME(ReportCase)

TEST_P(ReportLinesTest, WritesTheTimeAndTheDifference) {
  const ReportCase& c = GetParam();
  // ReportTime reads the settings, the correction and the clock as they are when it is called, so
  // all are put in place first, within the same step.
  RunReport([&] {
    AppSettings.UpdateSysTime = c.update;
    AppSettings.UseTCP = c.tcp;
    CorrectionSeconds = c.correction;
    w16test::SimSetCalendar(c.clock);
    ReportTime(c.value);
  });
  EXPECT_EQ(lines_, c.lines);
  // Compares the full list of sets, so a second set, or one in a row that asked for none, fails as
  // well.
  EXPECT_EQ(w16test::SimSets(), c.sets);
  EXPECT_TRUE(screen().Boxes().empty());
  EXPECT_TRUE(screen().Beeps().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportLinesTest, ::testing::ValuesIn(kReportCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Queues its own steps instead of using RunReport, because it needs a look at the log between the
// report and the answer. The order is the reverse of ReportError's: here the log is still empty
// while the box is up, and the line comes after it.
TEST_F(ReportTimeTest, NoTimeShowsTheBoxThenWritesTheLine) {
  std::vector<std::string> while_box_open;
  HWND main_window = 0;
  screen().Then([&] {
    // Taken while the program runs, for the owner check after Run.
    main_window = MainWindow;
    LogReset();
    // Setting is switched on, so the empty list of sets at the end shows that no time means no set
    // even when one was asked for.
    AppSettings.UpdateSysTime = 1;
    ReportNoTime();
  });
  screen().Then([&] { while_box_open = LogLines(); });
  screen().Answer(IDOK);
  screen().Then([&] { lines_ = LogLines(); });
  EXPECT_EQ(Run(), 0);

  ASSERT_EQ(screen().Boxes().size(), 1u);
  const w16headless::BoxRecord& box = screen().Boxes()[0];
  EXPECT_EQ(box.text, "Unable to get the time from server.");
  EXPECT_EQ(box.title, "Clockwell");
  EXPECT_EQ(box.style, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  // Without this, a missing window would match a box without an owner, 0 against 0.
  EXPECT_NE(main_window, 0);
  EXPECT_EQ(box.owner, main_window);
  EXPECT_EQ(box.beep, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_TRUE(while_box_open.empty());
  EXPECT_EQ(lines_, std::vector<std::string>{"Unable to get the time from server."});
  EXPECT_TRUE(w16test::SimSets().empty());
}

// `reason` is the second line of the box and is not expected in the log. The log gets the refusal
// first, then the two lines of a report that sets nothing.
struct RefusedCase {
  const char* name;
  DWORD value;
  LONG correction;
  // Null in the rows where the time itself is out of range, so the refusal there does not come
  // from a failing clock.
  void (*refuse)();  // makes the clock refuse, or null
  const char* reason;
  std::vector<std::string> lines;
};

// The time and the difference leave out the correction, since it was never applied: clock_refuses
// carries 3600 and still shows 08:00:00. The range, however, is judged on the corrected time.
// 315550800 is midnight of 1980 in EST, and a correction of -1 is enough to push it below the
// limit; 4294967295 + 60000000 = 4354967295 lands in the first days of 2108.
const RefusedCase kRefusedCases[] = {
    {"clock_refuses", kJuly1995, 3600, [] { w16test::SimRefuseSets(EPERM); }, "Operation not permitted",
     {"Unable to set the system time!", "Time from host using TCP/IP = Tue Jul 04 08:00:00 1995 EDT",
      "The difference is 90 seconds"}},
    {"stime_fails", kJuly1995, 0, [] { w16test::FailNext(w16test::Op::Stime, 1, EACCES); },
     "Permission denied",
     {"Unable to set the system time!", "Time from host using TCP/IP = Tue Jul 04 08:00:00 1995 EDT",
      "The difference is 90 seconds"}},
    // 1979-12-31 23:59:59 EST, the last moment before the clock's first.
    {"before_1980", kEpoch + 315550799, 0, nullptr, "The time is before 1980.",
     {"Unable to set the system time!", "Time from host using TCP/IP = Mon Dec 31 23:59:59 1979 EST",
      "The difference is 489308491 seconds"}},
    // The correction is what carries it before 1980.
    {"corrected_before_1980", kEpoch + 315550800, -1, nullptr, "The time is before 1980.",
     {"Unable to set the system time!", "Time from host using TCP/IP = Tue Jan 01 00:00:00 1980 EST",
      "The difference is 489308490 seconds"}},
    // Before 1970 local time, shown as the first moment of 1970.
    {"before_1970", kEpoch + 1000, 0, nullptr, "The time is before 1980.",
     {"Unable to set the system time!", "Time from host using TCP/IP = Thu Jan 01 00:00:00 1970 EST",
      "The difference is 804858290 seconds"}},
    // A correction that carries the last second of the count past 2107.
    {"corrected_past_2107", 2208988799u, 60000000, nullptr, "The time is after 2107.",
     {"Unable to set the system time!", "Time from host using TCP/IP = Sun Feb 07 01:28:15 2106 EST",
      "The difference is -3490108005 seconds"}},
};

class RefusedSetTest : public ReportTimeTest, public ::testing::WithParamInterface<RefusedCase> {};
PRINT_CASE_AS_NAME(RefusedCase)

TEST_P(RefusedSetTest, SaysSoAndLeavesTheClock) {
  const RefusedCase& c = GetParam();
  // The clock stands at 804859290 in each row, which gives the expected differences: 804859290 -
  // 315550799 = 489308491 for before_1980, and 804859290 - 4294967295 = -3490108005 for
  // corrected_past_2107.
  const int64_t clock = c.value == kJuly1995 ? 804859200 + 90 : 804859290;
  RunReport(
      [&] {
        AppSettings.UpdateSysTime = 1;
        AppSettings.UseTCP = 1;
        CorrectionSeconds = c.correction;
        w16test::SimSetCalendar(clock);
        // Armed last, right before ReportTime, so that the failure meets the set attempted there
        // and not an earlier step.
        if (c.refuse) c.refuse();
        ReportTime(c.value);
      },
      true);
  // Ends the test if there is no box, because the next line takes the first one.
  ASSERT_EQ(screen().Boxes().size(), 1u);
  const w16headless::BoxRecord& box = screen().Boxes()[0];
  EXPECT_EQ(box.text, std::string("Unable to set the system time!\n") + c.reason);
  EXPECT_EQ(box.title, "Clockwell");
  EXPECT_EQ(box.style, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_EQ(box.beep, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(lines_, c.lines);
  EXPECT_TRUE(w16test::SimSets().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedSetTest, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Slewing: under the limit the clock is slewed and the log says so; past
// it, or where no slew is asked for, it is stepped.
struct SlewReportCase {
  // At most one of `slews` and `sets` has an entry in each row. A slew is the change the clock
  // needs, so its sign is opposite to the reported difference.
  const char* name;
  INT16 slew;
  int64_t clock;  // the computer's clock when the time arrives
  std::vector<std::string> lines;
  std::vector<int64_t> slews;  // in ms
  std::vector<int64_t> sets;
};

// The limit is inclusive at 2145 seconds: that row is slewed by 2145 * 1000 = 2145000 ms, and one
// second more is stepped. A slewed clock has not caught up yet, so the line still gives the full
// difference, whereas a step brings it to 0.
const SlewReportCase kSlewReports[] = {
    {"ahead_slewed", 1, 804859200 + 90,
     {"System time being slewed to Tue Jul 04 08:00:00 1995 EDT", "The difference is 90 seconds"}, {-90000}, {}},
    {"behind_slewed", 1, 804859200 - 2145,
     {"System time being slewed to Tue Jul 04 08:00:00 1995 EDT", "The difference is -2145 seconds"}, {2145000}, {}},
    {"past_the_limit_stepped", 1, 804859200 - 2146,
     {"System time set to Tue Jul 04 08:00:00 1995 EDT", "The difference is 0 seconds"}, {}, {804859200}},
    {"no_slew_asked_stepped", 0, 804859200 + 90,
     {"System time set to Tue Jul 04 08:00:00 1995 EDT", "The difference is 0 seconds"}, {}, {804859200}},
};

class SlewReportTest : public ReportTimeTest, public ::testing::WithParamInterface<SlewReportCase> {};
PRINT_CASE_AS_NAME(SlewReportCase)

TEST_P(SlewReportTest, SlewsOrStepsAndSaysWhich) {
  const SlewReportCase& c = GetParam();
  // UseTCP is left alone here, since the lines for a set or slewed clock do not name the
  // transport.
  RunReport([&] {
    AppSettings.UpdateSysTime = 1;
    AppSettings.SlewClock = c.slew;
    w16test::SimSetCalendar(c.clock);
    ReportTime(kJuly1995);
  });
  EXPECT_EQ(lines_, c.lines);
  // Slews and sets are both compared, so a clock that was slewed and then stepped as well would
  // fail.
  EXPECT_EQ(w16test::SimSlews(), c.slews);
  EXPECT_EQ(w16test::SimSets(), c.sets);
  EXPECT_TRUE(screen().Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SlewReportTest, ::testing::ValuesIn(kSlewReports),
                         [](const auto& info) { return std::string(info.param.name); });

// 90 seconds is within the slew limit, so a slew is what gets refused. The box and the three lines
// must be the same as for a refused step, and the fallback line names the transport, hence UseTCP.
TEST_F(ReportTimeTest, RefusedSlewIsARefusedSetting) {
  RunReport(
      [&] {
        AppSettings.UpdateSysTime = 1;
        AppSettings.SlewClock = 1;
        AppSettings.UseTCP = 1;
        w16test::SimSetCalendar(804859200 + 90);
        w16test::SimRefuseSets(EPERM);
        ReportTime(kJuly1995);
      },
      true);
  ASSERT_EQ(screen().Boxes().size(), 1u);
  EXPECT_EQ(screen().Boxes()[0].text, "Unable to set the system time!\nOperation not permitted");
  EXPECT_EQ(lines_, (std::vector<std::string>{"Unable to set the system time!",
                                               "Time from host using TCP/IP = Tue Jul 04 08:00:00 1995 EDT",
                                               "The difference is 90 seconds"}));
  EXPECT_TRUE(w16test::SimSlews().empty());
}

// The real driver, only where setting the clock cannot succeed: the machine's
// clock is never moved.
TEST_F(ReportTimeTest, RealClockWithoutTheCapabilitySaysOperationNotPermitted) {
  // Must come before the switch to the real clock: the skip leaves the test at once, so a process
  // that could move the machine's clock never reaches ReportTime.
  if (!w16test::LacksClockCapability()) GTEST_SKIP() << "this process may set the clock";
  w16test::UseRealClock();
  RunReport(
      [&] {
        // The value sent below is the current time moved to the count from 1900, less 3600. The
        // sum is unsigned and wraps in 2036 just as the host's count does.
        AppSettings.UpdateSysTime = 1;
        AppSettings.UseTCP = 0;
        // An hour behind the machine's clock.
        ReportTime(static_cast<DWORD>(w16crt::time(nullptr)) + kEpoch - 3600);
      },
      true);
  ASSERT_EQ(screen().Boxes().size(), 1u);
  EXPECT_EQ(screen().Boxes()[0].text, "Unable to set the system time!\nOperation not permitted");
  // A wrong number of lines ends the test before the three are indexed.
  ASSERT_EQ(lines_.size(), 3u);
  EXPECT_EQ(lines_[0], "Unable to set the system time!");
  // rfind with position 0 matches only at the start, so this checks the prefix and leaves out the
  // date, which changes from run to run.
  EXPECT_EQ(lines_[1].rfind("Time from host using UDP/IP = ", 0), 0u) << lines_[1];
  // The second may turn between reading the time for the request and reading it again for the
  // difference, so 3601 is accepted too.
  EXPECT_TRUE(lines_[2] == "The difference is 3600 seconds" || lines_[2] == "The difference is 3601 seconds")
      << lines_[2];
}

}  // namespace
