// NTP queries: the program on the headless display with the simulated
// clock, against an NTP server of our own on loopback whose replies are
// sound or faulty on request, one case per kind of reply.
#include "case_name.h"

#include <errno.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "net/net.h"
#include "net/ntp.h"
#include "ntpfixture.h"
#include "settings/settings.h"
#include "shell/history.h"
#include "shell/options.h"
#include "shell/shell.h"
#include "w16socktest.h"
#include "zotar.h"

namespace {

// The simulated clock starts at 1700000000 (Tue Nov 14 22:13:20 2023 UTC);
// the server is 89.750 s behind it.
constexpr int64_t kClockMs = 1700000000LL * 1000;
constexpr int64_t kServerMs = kClockMs - 89750;

class NtpTest : public harness::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    setenv("TZ", "GMT0", 1);
  }
  void TearDown() override {
    server_.reset();
    unsetenv("CLOCKWELL_SERVICES");
    unsetenv("TZ");
    ProgramTest::TearDown();
  }

  void Serve(std::vector<ntpfixture::Answer> answers) {
    ntpfixture::Options o;
    o.server_ms = kServerMs;
    o.answers = std::move(answers);
    server_ = std::make_unique<ntpfixture::Server>(o);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    std::string services = profile_dir() + "/services";
    std::ofstream(services) << "time 1/udp\nntp " << server_->port() << "/udp\n";
    setenv("CLOCKWELL_SERVICES", services.c_str(), 1);
  }

  // The log's rows without the empty ones around them (a failed query
  // keeps the store's placeholder row on top).
  std::vector<std::string> Log() {
    auto rows = screen().Rows();
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    while (!rows.empty() && rows.front().empty()) rows.erase(rows.begin());
    return rows;
  }

  std::unique_ptr<ntpfixture::Server> server_;
};

ntpfixture::Answer Sound() { return {}; }
ntpfixture::Answer Kiss(const char* code) {
  ntpfixture::Answer a;
  a.stratum = 0;
  for (int i = 0; i < 4; ++i) a.refid[i] = static_cast<uint8_t>(code[i]);
  return a;
}
template <typename F>
ntpfixture::Answer With(F change) {
  ntpfixture::Answer a;
  change(a);
  return a;
}

const char* const kOffsetLine = "NTP offset -89.750 s, delay 0.000 s, stratum 2, reference 192.168.1.2";
const char* const kStray = "Ignoring an NTP reply to no request of ours.";
const char* const kTimedOut = "Cannot connect to remote server!\nWSAETIMEDOUT: Connection timed out";

struct ReplyCase {
  const char* name;
  std::vector<ntpfixture::Answer> answers;  // to every request
  const char* settings;
  std::vector<std::string> log;  // after "sending NTP request"
  const char* box;               // nullptr: none
  UINT box_style;
  std::vector<int64_t> sets_ms;  // what the clock was set to
};

const ReplyCase kReplies[] = {
    {"sound", {Sound()}, "",
     {"Time from host using NTP = Tue Nov 14 22:11:50 2023 GMT", "The difference is 90 seconds", kOffsetLine},
     nullptr, 0, {}},
    {"sound_sets_the_clock_with_the_correction", {Sound()}, "UpdateSysTime=1\nAddSeconds=-30\n",
     {"System time set to Tue Nov 14 22:11:20 2023 GMT", "The difference is 0 seconds", kOffsetLine},
     nullptr, 0, {kServerMs - 30000}},
    {"stratum_1_names_its_source",
     {With([](auto& a) { a.stratum = 1, a.refid[0] = 'G', a.refid[1] = 'P', a.refid[2] = 'S', a.refid[3] = 0; })},
     "",
     {"Time from host using NTP = Tue Nov 14 22:11:50 2023 GMT", "The difference is 90 seconds",
      "NTP offset -89.750 s, delay 0.000 s, stratum 1, reference GPS"},
     nullptr, 0, {}},
    {"server_ahead", {With([](auto& a) { a.shift_ms = 89750 + 100004; })}, "",
     {"Time from host using NTP = Tue Nov 14 22:15:00 2023 GMT", "The difference is -100 seconds",
      "NTP offset +100.004 s, delay 0.000 s, stratum 2, reference 192.168.1.2"},
     nullptr, 0, {}},
    {"wrong_mode", {With([](auto& a) { a.mode = 3; })}, "", {"The NTP reply is not a server's (mode 3)!"},
     "The NTP reply is not a server's (mode 3)!", MB_OK | MB_ICONHAND, {}},
    {"short", {With([](auto& a) { a.length = 47; })}, "UpdateSysTime=1\n", {"The NTP reply is too short (47 bytes)!"},
     "The NTP reply is too short (47 bytes)!", MB_OK | MB_ICONHAND, {}},
    {"version_5", {With([](auto& a) { a.version = 5; })}, "", {"The NTP reply has an unknown version (5)!"},
     "The NTP reply has an unknown version (5)!", MB_OK | MB_ICONHAND, {}},
    {"zero_transmit", {With([](auto& a) { a.zero_transmit = true; })}, "UpdateSysTime=1\n",
     {"The NTP server sent no time (a zero transmit timestamp)!"},
     "The NTP server sent no time (a zero transmit timestamp)!", MB_OK | MB_ICONHAND, {}},
    {"kiss_rate", {Kiss("RATE")}, "UpdateSysTime=1\n",
     {"The NTP server refuses this client (Kiss-o'-Death RATE): do not ask it again soon!"},
     "The NTP server refuses this client (Kiss-o'-Death RATE): do not ask it again soon!",
     MB_OK | MB_ICONEXCLAMATION, {}},
    {"kiss_deny", {Kiss("DENY")}, "",
     {"The NTP server refuses this client (Kiss-o'-Death DENY): do not ask it again soon!"},
     "The NTP server refuses this client (Kiss-o'-Death DENY): do not ask it again soon!",
     MB_OK | MB_ICONEXCLAMATION, {}},
    {"kiss_rstr", {Kiss("RSTR")}, "",
     {"The NTP server refuses this client (Kiss-o'-Death RSTR): do not ask it again soon!"},
     "The NTP server refuses this client (Kiss-o'-Death RSTR): do not ask it again soon!",
     MB_OK | MB_ICONEXCLAMATION, {}},
    {"kiss_other_code", {Kiss("IN\x01T")}, "", {"The NTP server sent no time (Kiss-o'-Death IN?T)!"},
     "The NTP server sent no time (Kiss-o'-Death IN?T)!", MB_OK | MB_ICONEXCLAMATION, {}},
    {"stratum_16", {With([](auto& a) { a.stratum = 16; })}, "UpdateSysTime=1\n",
     {"The NTP server is not synchronized (stratum 16)!"}, "The NTP server is not synchronized (stratum 16)!",
     MB_OK | MB_ICONHAND, {}},
    {"leap_3", {With([](auto& a) { a.leap = 3; })}, "UpdateSysTime=1\n",
     {"The NTP server is not synchronized (leap indicator 3)!"},
     "The NTP server is not synchronized (leap indicator 3)!", MB_OK | MB_ICONHAND, {}},
    // A stray is dropped and the wait goes on: with none but strays the
    // schedule runs out (sends at 0 and 3 s, time-out at 4 s).
    {"originate_mismatch_only", {With([](auto& a) { a.wrong_origin = true; })}, "UDPTimeout=1\nUpdateSysTime=1\n",
     {kStray, "re-sending NTP request", "Cannot connect to remote server!", "WSAETIMEDOUT: Connection timed out"},
     kTimedOut, MB_OK | MB_ICONHAND, {}},
    {"originate_mismatch_then_sound", {With([](auto& a) { a.wrong_origin = true, a.shift_ms = 500000; }), Sound()},
     "", {kStray, "Time from host using NTP = Tue Nov 14 22:11:50 2023 GMT", "The difference is 90 seconds", kOffsetLine},
     nullptr, 0, {}},
    // A Kiss-o'-Death that answers no request of ours is a stray too.
    {"forged_kiss_then_sound", {With([](auto& a) { a.stratum = 0, a.wrong_origin = true; }), Sound()}, "",
     {kStray, "Time from host using NTP = Tue Nov 14 22:11:50 2023 GMT", "The difference is 90 seconds", kOffsetLine},
     nullptr, 0, {}},
    {"late_duplicate", {Sound(), With([](auto& a) { a.shift_ms = 7000; })}, "UpdateSysTime=1\n",
     {"System time set to Tue Nov 14 22:11:50 2023 GMT", "The difference is 0 seconds", kOffsetLine}, nullptr, 0,
     {kServerMs}},
    {"another_port_then_sound", {With([](auto& a) { a.other_port = true, a.shift_ms = 500000; }), Sound()}, "",
     {"Time from host using NTP = Tue Nov 14 22:11:50 2023 GMT", "The difference is 90 seconds", kOffsetLine},
     nullptr, 0, {}},
    {"another_port_only", {With([](auto& a) { a.other_port = true; })}, "UDPTimeout=1\nUpdateSysTime=1\n",
     {"re-sending NTP request", "Cannot connect to remote server!", "WSAETIMEDOUT: Connection timed out"},
     kTimedOut, MB_OK | MB_ICONHAND, {}},
};

class ReplyTest : public NtpTest, public ::testing::WithParamInterface<ReplyCase> {};
PRINT_CASE_AS_NAME(ReplyCase)

TEST_P(ReplyTest, OneReportEach) {
  const ReplyCase& c = GetParam();
  Serve(c.answers);
  WriteSettings(std::string("[Pellaro]\nTimeServer=127.0.0.1\nUseTCP=1\nUseNTP=1\n") + c.settings);
  screen().Menu(IDM_OPEN);
  if (c.box) screen().Answer(IDOK);
  screen().Until([] { return QueryBusy == 0; });
  std::vector<std::string> log;
  screen().Then([&] { log = Log(); });
  EXPECT_EQ(Run(), 0);

  std::vector<std::string> want{"Resolving 127.0.0.1...", "Trying 127.0.0.1...", "sending NTP request"};
  want.insert(want.end(), c.log.begin(), c.log.end());
  EXPECT_EQ(log, want);
  if (c.box) {
    ASSERT_EQ(screen().Boxes().size(), 1u) << "one failure, one box";
    EXPECT_EQ(screen().Boxes()[0].text, c.box);
    EXPECT_EQ(screen().Boxes()[0].style, c.box_style);
    EXPECT_EQ(screen().Boxes()[0].beep, c.box_style & 0xF0);
  } else {
    EXPECT_TRUE(screen().Boxes().empty()) << screen().Boxes().front().text;
  }
  EXPECT_EQ(w16test::SimSetsMs(), c.sets_ms);
  EXPECT_EQ(w16test::OpenSockets(), 0u);

  // Every request: 48 bytes, version 4, client mode, our clock as its
  // transmit timestamp; one per send of the schedule.
  auto requests = server_->Requests();
  bool resent = std::find(want.begin(), want.end(), "re-sending NTP request") != want.end();
  EXPECT_EQ(requests.size(), resent ? 2u : 1u);
  uint8_t stamp[8];
  ntpfixture::Stamp(kClockMs, stamp);
  ASSERT_FALSE(requests.empty());
  ASSERT_EQ(requests[0].size(), 48u);
  EXPECT_EQ(requests[0][0], 0x23);
  EXPECT_EQ(std::vector<uint8_t>(requests[0].begin() + 40, requests[0].end()), std::vector<uint8_t>(stamp, stamp + 8));
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyTest, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

// "-n" on the command line asks the NTP server, whatever the file says, and
// sets the clock to the millisecond.
TEST_F(NtpTest, DashNOnTheCommandLineSetsTheClock) {
  Serve({Sound()});
  WriteSettings("[Pellaro]\nUseTCP=1\nUseNTP=0\n");
  RunOptions.Protocol = PROTOCOL_NTP;  // -n, as read before the host
  EXPECT_EQ(Run("127.0.0.1 15"), 0);
  EXPECT_EQ(w16test::SimSetsMs(), std::vector<int64_t>{kServerMs + 15000});
  auto captions = screen().Captions();
  EXPECT_NE(std::find(captions.begin(), captions.end(), std::string("Clockwell - ") + kOffsetLine), captions.end());
  EXPECT_EQ(server_->Requests().size(), 1u);
}

// A services database without an "ntp" entry: the query goes on to the
// well-known port rather than stopping at the lookup.
TEST_F(NtpTest, NoNtpServiceEntryTakesPort123) {
  std::string services = profile_dir() + "/services";
  std::ofstream(services) << "time 37/udp\n";
  setenv("CLOCKWELL_SERVICES", services.c_str(), 1);
  WriteSettings("[Pellaro]\nTimeServer=127.0.0.1\nUseNTP=1\nUDPTimeout=1\n");
  screen().Menu(IDM_OPEN);
  screen().Answer(IDOK);
  screen().Until([] { return QueryBusy == 0; });
  std::vector<std::string> log;
  screen().Then([&] { log = Log(); });
  EXPECT_EQ(Run(), 0);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[2], "sending NTP request");
  EXPECT_EQ(ServicePort, NTP_PORT);
}

// Timestamps read by their era: the top bit clear counts from 2036.
TEST(NtpStampTest, ErasAndMilliseconds) {
  // Every millisecond from 1968-01-20 to 2104 reads back as itself.
  for (int64_t ms : {-61505152000LL, 0LL, 1700000000123LL, 2085978495999LL, 2085978496000LL, 2085978496001LL,
                     4233462143999LL}) {
    SCOPED_TRACE(ms);
    BYTE stamp[8];
    NtpStamp(ms, stamp);
    EXPECT_EQ(NtpStampMs(stamp), ms);
  }
  // 2036-02-07 06:28:16 UTC is seconds field 0 of the second era.
  BYTE zero[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(NtpStampMs(zero), 2085978496000LL);
  BYTE last_first_era[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0};
  EXPECT_EQ(NtpStampMs(last_first_era), 2085978495500LL);
}

TEST(NtpMeasureTest, OffsetAndDelay) {
  int64_t offset = 0;
  int64_t delay = 0;
  // 10 ms each way, 5 ms in the server, the server 1 s ahead.
  NtpMeasure(1000, 2010, 2015, 1025, &offset, &delay);
  EXPECT_EQ(offset, 1000);
  EXPECT_EQ(delay, 20);
  // Asymmetric: 30 ms out, 10 ms back; the server 2 s behind.
  NtpMeasure(5000, 3030, 3030, 5040, &offset, &delay);
  EXPECT_EQ(offset, -1990);
  EXPECT_EQ(delay, 40);
}

}  // namespace

namespace {

// Setup with NTP checked: Use TCP grayed, the UDP boxes enabled, the choice
// saved, and Open asks the NTP server.
TEST_F(NtpTest, SetupWithNtpCheckedAsksTheNtpServer) {
  Serve({Sound()});
  WriteSettings("[Pellaro]\nTimeServer=127.0.0.1\nUseTCP=1\nUpdateSysTime=1\n");
  bool tcp_before = false, udp_before = true, tcp_after = true, udp_after = false;
  screen().Menu(IDM_SETUP);
  screen().Then([&] {
    tcp_before = screen().Control(IDC_USETCP).enabled;
    udp_before = screen().Control(IDC_UDPTIMEOUT).enabled;
  });
  screen().Click(IDC_NTP);
  screen().Then([&] {
    tcp_after = screen().Control(IDC_USETCP).enabled;
    udp_after = screen().Control(IDC_UDPTIMEOUT).enabled && screen().Control(IDC_UDPRETRY).enabled;
  });
  screen().Click(IDC_OPEN);
  screen().Until([] { return QueryBusy == 0 && HostHistory[0][0] != '\0'; });
  std::vector<std::string> log;
  screen().Then([&] { log = Log(); });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(tcp_before);
  EXPECT_FALSE(udp_before);
  EXPECT_FALSE(tcp_after) << "NTP runs over UDP";
  EXPECT_TRUE(udp_after) << "the UDP boxes drive the re-sends";
  std::string file = ReadSettings();
  EXPECT_NE(file.find("\nUseNTP=1\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\nUseTCP=1\n"), std::string::npos) << "the TCP choice is kept for later";
  EXPECT_EQ(w16test::SimSetsMs(), std::vector<int64_t>{kServerMs});
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), kOffsetLine);
  EXPECT_TRUE(screen().Boxes().empty());
}

// A clock that may not be set: the box says why, the log gives the
// server's time, the difference and the offset.
TEST_F(NtpTest, RefusedClockSettingReportsTheServersTime) {
  Serve({Sound()});
  WriteSettings("[Pellaro]\nTimeServer=127.0.0.1\nUseNTP=1\nUpdateSysTime=1\n");
  w16test::SimRefuseSets(EPERM);
  screen().Menu(IDM_OPEN);
  screen().Answer(IDOK);
  screen().Until([] { return QueryBusy == 0; });
  std::vector<std::string> log;
  screen().Then([&] { log = Log(); });
  EXPECT_EQ(Run(), 0);
  w16test::SimRefuseSets(0);
  ASSERT_EQ(screen().Boxes().size(), 1u);
  EXPECT_EQ(screen().Boxes()[0].text, "Unable to set the system time!\nOperation not permitted");
  std::vector<std::string> tail{"Unable to set the system time!", "Time from host using NTP = Tue Nov 14 22:11:50 2023 GMT",
                                "The difference is 90 seconds", kOffsetLine};
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<long>(tail.size()), log.end()), tail);
}

// "-n" without a host is refused with a box and status 2, never a window
// left waiting.
// A host whose first address refuses the request (ICMP) gets its time from
// the next, as over UDP.
TEST_F(NtpTest, RefusedFirstAddressGivesWayToTheNext) {
  Serve({Sound()});
  std::string hosts = profile_dir() + "/hosts";
  std::ofstream(hosts) << "127.0.0.3 walker\n127.0.0.1 walker\n";
  setenv("CLOCKWELL_HOSTS", hosts.c_str(), 1);
  WriteSettings("[Pellaro]\nTimeServer=walker\nUseNTP=1\n");
  screen().Menu(IDM_OPEN);
  screen().Until([] { return QueryBusy == 0; });
  std::vector<std::string> log;
  screen().Then([&] { log = Log(); });
  EXPECT_EQ(Run(), 0);
  unsetenv("CLOCKWELL_HOSTS");
  EXPECT_TRUE(screen().Boxes().empty());
  EXPECT_EQ(log, (std::vector<std::string>{"Resolving walker...", "Trying 127.0.0.3...", "sending NTP request",
                                           "WSAECONNREFUSED: Connection refused", "Trying 127.0.0.1...",
                                           "sending NTP request",
                                           "Time from host using NTP = Tue Nov 14 22:11:50 2023 GMT",
                                           "The difference is 90 seconds", kOffsetLine}));
}

// "veskorn -n $HOST" with HOST unset must not open a window that a scheduled
// run has no one to close: options without a host are a usage error.
TEST(NtpOptionTest, DashNWithoutAHostIsAUsageError) {
  static int runs;
  runs = 0;
  for (std::vector<std::string> words : {std::vector<std::string>{"veskorn", "-n"},
                                         std::vector<std::string>{"veskorn", "-n", "   "}}) {
    SCOPED_TRACE(words.size());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    EXPECT_EQ(RunCommand(static_cast<int>(argv.size()), argv.data(), [](int, char**) { return ++runs, 0; }), 2);
  }
  EXPECT_EQ(runs, 0) << "nothing ran";
}

}  // namespace
