// The clock the environment picks, the simulated clock that follows real
// time, and where the loop may jump it to the next timer.
#include <gtest/gtest.h>
#include <cerrno>
#include <stdlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "clock/clock.h"
#include "display/display.h"
#include "display/fixed_metrics.h"
#include "w16api.h"
#include "w16headless.h"
#include "w16test.h"

namespace {

// Sets the clock's variables for one test and puts the process's own back.
class Environment {
 public:
  Environment() {
    for (const char* name : kNames) {
      const char* v = getenv(name);
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(name);
    }
  }
  ~Environment() {
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
      else unsetenv(kNames[i]);
    }
  }
  void Set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
  }

 private:
  static constexpr const char* kNames[] = {"CLOCKWELL_CLOCK", "CLOCKWELL_SIM_TIME", "CLOCKWELL_SIM_JUMP"};
  std::vector<std::optional<std::string>> saved_;
};

struct ChoiceCase {
  const char* name;
  const char* clock;  // null: unset
  const char* sim_time;
  const char* sim_jump;
  enum { Real, Simulated, Refused } want;
  bool jumps;
  const char* error_names;  // the variable a refusal names
};

const ChoiceCase kChoices[] = {
    {"unset_is_real", nullptr, nullptr, nullptr, ChoiceCase::Real, false, nullptr},
    {"empty_is_real", "", nullptr, nullptr, ChoiceCase::Real, false, nullptr},
    {"real", "real", nullptr, nullptr, ChoiceCase::Real, false, nullptr},
    {"simulated_keeps_real_time", "simulated", "1700000000", nullptr, ChoiceCase::Simulated, false, nullptr},
    {"simulated_jumping", "simulated", nullptr, "1", ChoiceCase::Simulated, true, nullptr},
    {"jump_zero_is_off", "simulated", nullptr, "0", ChoiceCase::Simulated, false, nullptr},
    {"typo", "simulted", nullptr, nullptr, ChoiceCase::Refused, false, "CLOCKWELL_CLOCK"},
    {"capitalised", "Simulated", nullptr, nullptr, ChoiceCase::Refused, false, "CLOCKWELL_CLOCK"},
    {"blank", " ", nullptr, nullptr, ChoiceCase::Refused, false, "CLOCKWELL_CLOCK"},
    {"bad_start", "simulated", "17e8", nullptr, ChoiceCase::Refused, false, "CLOCKWELL_SIM_TIME"},
    {"bad_jump", "simulated", nullptr, "yes", ChoiceCase::Refused, false, "CLOCKWELL_SIM_JUMP"},
};

class ClockChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};
PRINT_CASE_AS_NAME(ChoiceCase)

TEST_P(ClockChoiceTest, KnownValuesOnly) {
  const ChoiceCase& c = GetParam();
  Environment env;
  env.Set("CLOCKWELL_CLOCK", c.clock);
  env.Set("CLOCKWELL_SIM_TIME", c.sim_time);
  env.Set("CLOCKWELL_SIM_JUMP", c.sim_jump);
  std::string error;
  std::unique_ptr<w16::Clock> clock = w16::ClockFromEnvironment(&error);
  if (c.want == ChoiceCase::Refused) {
    EXPECT_EQ(clock, nullptr) << "a value that is not known must not fall back to the real clock";
    EXPECT_NE(error.find(c.error_names), std::string::npos) << error;
    if (std::string(c.error_names) == "CLOCKWELL_CLOCK") {
      EXPECT_NE(error.find("real"), std::string::npos) << error;
      EXPECT_NE(error.find("simulated"), std::string::npos) << error;
    }
    return;
  }
  ASSERT_NE(clock, nullptr) << error;
  EXPECT_EQ(clock->Simulated(), c.want == ChoiceCase::Simulated);
  if (auto* sim = dynamic_cast<w16::SimulatedClock*>(clock.get())) {
    EXPECT_EQ(sim->Jumps(), c.jumps);
    if (c.sim_time) {
      EXPECT_NEAR(static_cast<double>(sim->Calendar()), 1700000000.0, 1.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Values, ClockChoiceTest, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimulatedClockTest, DefaultStartIsNow) {
  Environment env;
  env.Set("CLOCKWELL_CLOCK", "simulated");
  std::string error;
  int64_t before = w16::RealClock().Calendar();
  auto clock = w16::ClockFromEnvironment(&error);
  ASSERT_NE(clock, nullptr) << error;
  int64_t shown = clock->Calendar();
  EXPECT_GE(shown, before);
  EXPECT_LE(shown, w16::RealClock().Calendar());
}

TEST(SimulatedClockTest, FollowsRealTimeAndItsOwnSets) {
  auto clock = w16::SimulatedClock::FollowingRealTime(1700000000000, false);
  w16::RealClock real;
  uint64_t real_start = real.MonotonicMs();
  uint64_t start = clock->MonotonicMs();
  // Real time passes (no timer is involved: the clock itself is read).
  while (real.MonotonicMs() < real_start + 30) {
  }
  uint64_t moved = clock->MonotonicMs() - start;
  EXPECT_GE(moved, 30u);
  EXPECT_LT(moved, 5000u);
  // A set moves the calendar only; it goes on with real time from there.
  EXPECT_EQ(clock->SetCalendar(1000000000), 0);
  EXPECT_EQ(clock->Calendar(), 1000000000);
  EXPECT_EQ(clock->Sets(), std::vector<int64_t>{1000000000});
  // A jump adds to real time.
  uint64_t before = clock->MonotonicMs();
  clock->Advance(60000);
  EXPECT_GE(clock->MonotonicMs(), before + 60000);
  EXPECT_EQ(clock->Calendar(), 1000000060);
}

// ---- where the loop jumps -----------------------------------------------------

// A display nobody scripts. A wait that would block stands for real time
// passing without the timer coming due: it ends the loop with the quit
// message instead, so the test never waits.
class ProbeDisplay final : public w16::Display {
 public:
  explicit ProbeDisplay(std::vector<int>* waits) : waits_(waits) {}
  const char* Name() const override { return "probe"; }
  TEXTMETRIC FontMetrics(int font) override { return w16::FixedFontMetrics(font); }
  int TextWidth(int font, const char*, int count) override { return w16::FixedTextWidth(font, count); }
  int SystemMetric(int index) override { return w16::FixedSystemMetric(index); }
  void Wait(std::vector<pollfd>&, int timeout_ms) override {
    waits_->push_back(timeout_ms);
    if (timeout_ms != 0) PostQuitMessage(0);
  }

 private:
  std::vector<int>* waits_;
};

LRESULT Plain(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, msg, wParam, lParam); }

struct JumpCase {
  const char* name;
  bool follows_real_time;
  bool jumps;
  bool headless;
  bool timer_fires;  // at once, by a jump of the clock
};

const JumpCase kJumps[] = {
    {"dry_run_keeps_real_time", true, false, false, false},
    {"jump_asked_for", true, true, false, true},
    {"standing_clock_always_jumps", false, true, false, true},
    {"headless_display_jumps", true, false, true, true},
};

class LoopJumpTest : public ::testing::TestWithParam<JumpCase> {
 protected:
  void TearDown() override {
    w16test::ResetPlatform();
    w16headless::Headless();
    w16test::UseSimulatedClock(1700000000);
    w16test::ResetPlatform();
  }
};
PRINT_CASE_AS_NAME(JumpCase)

TEST_P(LoopJumpTest, TimerOfAMinute) {
  const JumpCase& c = GetParam();
  w16test::ResetPlatform();
  std::vector<int> waits;
  if (c.headless) w16headless::Headless();
  else w16::InstallDisplay(std::make_unique<ProbeDisplay>(&waits));
  if (c.follows_real_time) w16::InstallClock(w16::SimulatedClock::FollowingRealTime(1700000000000, c.jumps));
  else w16test::UseSimulatedClock(1700000000);
  WNDCLASS wc{};
  wc.lpfnWndProc = Plain;
  wc.lpszClassName = "JumpProbe";
  RegisterClass(&wc);
  HWND hwnd = CreateWindow("JumpProbe", "probe", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_NE(hwnd, 0);
  ASSERT_NE(SetTimer(hwnd, 1, 60000, nullptr), 0u);
  int64_t start = w16test::SimCalendar();

  MSG m{};
  BOOL got = GetMessage(&m, 0, 0, 0);
  if (c.timer_fires) {
    ASSERT_TRUE(got);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(w16test::SimCalendar() - start, 60) << "the clock jumped to the timer";
  } else {
    EXPECT_FALSE(got) << "the timer fired without its minute passing";
    ASSERT_FALSE(waits.empty());
    EXPECT_GT(waits.front(), 59000) << "the loop waits out the real minute";
    EXPECT_LE(waits.front(), 60000);
    EXPECT_LE(w16test::SimCalendar() - start, 1) << "no jump";
  }
}

INSTANTIATE_TEST_SUITE_P(Clocks, LoopJumpTest, ::testing::ValuesIn(kJumps),
                         [](const auto& info) { return std::string(info.param.name); });

// The simulated slew gains 0.5 ms a second until the correction is made,
// either way, and a step or a new slew replaces what is left of it.
struct SlewCase {
  const char* name;
  int64_t delta_ms;
  uint64_t after_ms;     // monotonic time that passes
  int64_t gained_ms;     // what the calendar has gained beyond that by then
};

const SlewCase kSlews[] = {
    {"ahead_half_way", 2000, 2000000, 1000},   // 1 s of 2 made in 2000 s
    {"ahead_all_made", 2000, 8000000, 2000},   // and no more after that
    {"behind_half_way", -2000, 2000000, -1000},
    {"at_the_limit", w16::kSlewLimitMs, 1000, 0},
};

class SlewTest : public ::testing::TestWithParam<SlewCase> {};
PRINT_CASE_AS_NAME(SlewCase)

TEST_P(SlewTest, GainsHalfAMillisecondASecond) {
  const SlewCase& c = GetParam();
  w16::SimulatedClock clock(1700000000);
  ASSERT_EQ(clock.Slew(c.delta_ms), 0);
  clock.Advance(c.after_ms);
  int64_t expected_ms = 1700000000LL * 1000 + static_cast<int64_t>(c.after_ms) + c.gained_ms;
  EXPECT_EQ(clock.Calendar(), expected_ms >= 0 ? expected_ms / 1000 : -((-expected_ms + 999) / 1000));
  EXPECT_EQ(clock.Slews(), std::vector<int64_t>{c.delta_ms});
  EXPECT_TRUE(clock.Sets().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SlewTest, ::testing::ValuesIn(kSlews),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimulatedClockTest, SlewPastTheLimitOrRefusedChangesNothing) {
  w16::SimulatedClock clock(1700000000);
  EXPECT_EQ(clock.Slew(w16::kSlewLimitMs + 1), EINVAL);
  EXPECT_EQ(clock.Slew(-w16::kSlewLimitMs - 1), EINVAL);
  clock.RefuseSets(EPERM);
  EXPECT_EQ(clock.Slew(1000), EPERM);
  clock.Advance(4000000);
  EXPECT_EQ(clock.Calendar(), 1700004000);
  EXPECT_TRUE(clock.Slews().empty());
}

TEST(SimulatedClockTest, AStepEndsTheSlew) {
  w16::SimulatedClock clock(1700000000);
  ASSERT_EQ(clock.Slew(10000), 0);
  clock.Advance(2000000);  // 1 s of the 10 made
  EXPECT_EQ(clock.Calendar(), 1700002001);
  ASSERT_EQ(clock.SetCalendar(1800000000), 0);
  clock.Advance(2000000);
  EXPECT_EQ(clock.Calendar(), 1800002000);
  // A second slew starts from where the first has got to.
  ASSERT_EQ(clock.Slew(-4000), 0);
  clock.Advance(2000000);
  ASSERT_EQ(clock.Slew(0), 0);
  clock.Advance(2000000);
  EXPECT_EQ(clock.Calendar(), 1800005999);
}

}  // namespace
