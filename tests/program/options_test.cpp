// The options before the host: what each command line sets, where the host
// starts, and the usage errors; then what they do to the settings.
#include "case_name.h"

#include <string>
#include <vector>

#include "harness.h"
#include "settings/settings.h"
#include "shell/options.h"

namespace {

// A command line and what ReadOptions must make of it. The result decides which later fields
// count: first and options are compared for OPTIONS_RUN alone, problem for OPTIONS_BAD alone. The
// help and version rows stop at the result, so their remaining fields are fillers.
struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  INT16 result;
  int first;            // where the host starts (OPTIONS_RUN)
  // The rows fill this by position, so a new order of the RUNOPTIONS members would give them
  // another meaning: {0, 0, 0, 37, 0, 1} asks for port 37 and quiet.
  RUNOPTIONS options;   // PrintOnly, Protocol, Family, Port, Slew, Quiet
  const char* problem;  // a part of the message (OPTIONS_BAD)
};

// How first comes about: '-qo37' is one word, the letter o taking the rest of it as its port, so
// the host is word 1, while '-o 1037' is two words and the host is word 2. Of options that
// contradict each other the later one wins: '-4 -6' leaves 6, and '-p -s' leaves PrintOnly at 0.
// After '--' even '-u' is a host.
const OptionCase kOptionCases[] = {
    {"host_only", {"time.example.org"}, OPTIONS_RUN, 0, {}, ""},
    {"host_and_negative_correction", {"h", "-5"}, OPTIONS_RUN, 0, {}, ""},
    {"print", {"-p", "h"}, OPTIONS_RUN, 1, {1, 0, 0, 0, 0, 0}, ""},
    {"bundle", {"-pu", "h"}, OPTIONS_RUN, 1, {1, PROTOCOL_UDP, 0, 0, 0, 0}, ""},
    {"bundle_ending_in_a_port", {"-qo37", "h"}, OPTIONS_RUN, 1, {0, 0, 0, 37, 0, 1}, ""},
    {"port_in_the_next_argument", {"-o", "1037", "h"}, OPTIONS_RUN, 2, {0, 0, 0, 1037, 0, 0}, ""},
    {"long_port", {"--port", "65535", "h"}, OPTIONS_RUN, 2, {0, 0, 0, 65535, 0, 0}, ""},
    {"long_port_with_equals", {"--port=123", "h"}, OPTIONS_RUN, 1, {0, 0, 0, 123, 0, 0}, ""},
    {"the_last_protocol_counts", {"-u", "--tcp", "-n", "--udp", "h"}, OPTIONS_RUN, 4, {0, PROTOCOL_UDP, 0, 0, 0, 0}, ""},
    {"tcp", {"--tcp", "h"}, OPTIONS_RUN, 1, {0, PROTOCOL_TCP, 0, 0, 0, 0}, ""},
    {"ntp", {"--ntp", "h"}, OPTIONS_RUN, 1, {0, PROTOCOL_NTP, 0, 0, 0, 0}, ""},
    {"families", {"-4", "-6", "h"}, OPTIONS_RUN, 2, {0, 0, 6, 0, 0, 0}, ""},
    {"print_then_set", {"-p", "-s", "h"}, OPTIONS_RUN, 2, {0, 0, 0, 0, 0, 0}, ""},
    {"slew_quiet", {"-aq", "h"}, OPTIONS_RUN, 1, {0, 0, 0, 0, 1, 1}, ""},
    {"double_dash_ends_them", {"-p", "--", "-u"}, OPTIONS_RUN, 2, {1, 0, 0, 0, 0, 0}, ""},
    {"options_after_the_host_are_not_read", {"h", "-p"}, OPTIONS_RUN, 0, {}, ""},
    {"help_first", {"--help", "-Z"}, OPTIONS_HELP, 0, {}, ""},
    {"help_in_a_bundle", {"-ph", "h"}, OPTIONS_HELP, 0, {}, ""},
    {"version", {"-V"}, OPTIONS_VERSION, 0, {}, ""},
    {"long_version", {"--version", "h"}, OPTIONS_VERSION, 0, {}, ""},
    {"unknown_letter", {"-Z", "h"}, OPTIONS_BAD, 0, {}, "unknown option '-Z'"},
    {"unknown_in_a_bundle", {"-pZ", "h"}, OPTIONS_BAD, 0, {}, "unknown option '-Z'"},
    {"rdate_delay_is_not_tcp", {"-t", "5", "h"}, OPTIONS_BAD, 0, {}, "unknown option '-t'"},
    {"unknown_long", {"--verbose", "h"}, OPTIONS_BAD, 0, {}, "unknown option '--verbose'"},
    {"long_prefix_is_not_enough", {"--ver", "h"}, OPTIONS_BAD, 0, {}, "unknown option '--ver'"},
    {"lone_dash", {"-", "h"}, OPTIONS_BAD, 0, {}, "unknown option '-'"},
    {"port_missing", {"-o"}, OPTIONS_BAD, 0, {}, "option '-o' needs a PORT"},
    {"long_port_missing", {"--port"}, OPTIONS_BAD, 0, {}, "option '--port' needs a PORT"},
    {"port_not_a_number", {"-o", "time", "h"}, OPTIONS_BAD, 0, {}, "not a port: 'time'"},
    {"port_zero", {"-o", "0", "h"}, OPTIONS_BAD, 0, {}, "not a port: '0'"},
    {"port_too_big", {"-o", "65536", "h"}, OPTIONS_BAD, 0, {}, "not a port: '65536'"},
    {"port_negative", {"--port=-1", "h"}, OPTIONS_BAD, 0, {}, "not a port: '-1'"},
    {"port_empty", {"--port=", "h"}, OPTIONS_BAD, 0, {}, "not a port: ''"},
    {"value_for_a_flag", {"--tcp=1", "h"}, OPTIONS_BAD, 0, {}, "option '--tcp' takes no value"},
};

class OptionsTest : public harness::ProgramTest, public ::testing::WithParamInterface<OptionCase> {};
PRINT_CASE_AS_NAME(OptionCase)

TEST_P(OptionsTest, ReadsWhatComesBeforeTheHost) {
  const OptionCase& c = GetParam();
  // ReadOptions takes char pointers as main does, so the words are copied out of the const case.
  // The pointers in args lead into these strings, which must stay unchanged until the call has
  // returned.
  std::vector<std::string> words = c.args;
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  // No row expects -1, so a call that reports OPTIONS_RUN without storing the host's index fails
  // the comparison below.
  int first = -1;
  char problem[128] = "untouched";
  INT16 result = ReadOptions(static_cast<int>(args.size()), args.data(), &first, problem, sizeof problem);
  ASSERT_EQ(result, c.result) << problem;
  if (result == OPTIONS_BAD) {
    EXPECT_NE(std::string(problem).find(c.problem), std::string::npos) << problem;
    return;
  }
  if (result != OPTIONS_RUN) return;
  EXPECT_EQ(first, c.first);
  // Zeros are compared as well, so an option that sets more than its own field, or a value left
  // from an earlier command line, shows up here.
  EXPECT_EQ(RunOptions.PrintOnly, c.options.PrintOnly);
  EXPECT_EQ(RunOptions.Protocol, c.options.Protocol);
  EXPECT_EQ(RunOptions.Family, c.options.Family);
  EXPECT_EQ(RunOptions.Port, c.options.Port);
  EXPECT_EQ(RunOptions.Slew, c.options.Slew);
  EXPECT_EQ(RunOptions.Quiet, c.options.Quiet);
}

INSTANTIATE_TEST_SUITE_P(Lines, OptionsTest, ::testing::ValuesIn(kOptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The fields the options land in, over what the settings file gave.
struct ApplyCase {
  const char* name;
  RUNOPTIONS options;
  INT16 use_tcp, use_ntp, update, family, slew;
  WORD port;
};

// Naming a protocol settles both switches: UDP clears UseTCP and UseNTP, TCP keeps the first and
// clears the second, NTP does the reverse. A zero in RUNOPTIONS means not given and leaves the
// setting alone. In the last row PrintOnly 1 turns UpdateSysTime from 1 to 0.
const ApplyCase kApplyCases[] = {
    {"nothing_keeps_the_settings", {}, 1, 1, 1, 4, 0, 0},
    {"udp", {0, PROTOCOL_UDP, 0, 0, 0, 0}, 0, 0, 1, 4, 0, 0},
    {"tcp", {0, PROTOCOL_TCP, 0, 0, 0, 0}, 1, 0, 1, 4, 0, 0},
    {"ntp", {0, PROTOCOL_NTP, 0, 0, 0, 0}, 0, 1, 1, 4, 0, 0},
    {"print_six_port_slew", {1, 0, 6, 1037, 1, 0}, 1, 1, 0, 6, 1, 1037},
};

class ApplyOptionsTest : public harness::ProgramTest, public ::testing::WithParamInterface<ApplyCase> {};
PRINT_CASE_AS_NAME(ApplyCase)

TEST_P(ApplyOptionsTest, OverTheSettingsFile) {
  const ApplyCase& c = GetParam();
  // Both protocol switches start at 1 so that an option has to clear the one it does not want.
  // SlewClock and Port are not set here, so the rows that expect 0 rest on the state the fixture
  // leaves.
  AppSettings.UseTCP = 1;
  AppSettings.UseNTP = 1;
  AppSettings.UpdateSysTime = 1;
  AppSettings.AddressFamily = 4;
  // ApplyOptions takes no arguments: it reads this global and writes AppSettings, so both must be
  // filled before the call.
  RunOptions = c.options;
  ApplyOptions();
  EXPECT_EQ(AppSettings.UseTCP, c.use_tcp);
  EXPECT_EQ(AppSettings.UseNTP, c.use_ntp);
  EXPECT_EQ(AppSettings.UpdateSysTime, c.update);
  EXPECT_EQ(AppSettings.AddressFamily, c.family);
  EXPECT_EQ(AppSettings.SlewClock, c.slew);
  EXPECT_EQ(AppSettings.Port, c.port);
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplyOptionsTest, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
