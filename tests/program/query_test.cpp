// Whole queries: the program on the headless display with the simulated
// clock, against the RFC 868 test server on loopback, with fault injection
// where a real stack will not fail on demand.
#include "case_name.h"
#include <dirent.h>
#include <cerrno>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "log/log.h"
#include "net/net.h"
#include "query_fixture.h"
#include "rfc868fixture.h"
#include "settings/settings.h"
#include "shell/history.h"
#include "shell/options.h"
#include "shell/shell.h"
#include "w16socktest.h"
#include "zotar.h"

namespace {

using queryfixture::kClockStart;
using queryfixture::kServerTime;
using queryfixture::kServerValue;
using queryfixture::QueryTest;
using w16test::Op;

// Counts the entries of the process's descriptor directory. The count includes the two dot entries
// and the descriptor that opendir itself holds, so it is no exact number of open files; it serves
// to compare two moments, where these extras cancel out. It is 0 when the directory cannot be
// opened.
int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}


// ---- success ----------------------------------------------------------------

struct SuccessCase {
  const char* name;
  const char* settings;
  const char* host;
  // A command-line run closes its window by itself, so its log can be checked only through the
  // captions the window had. An interactive run is driven through the menu and its log is read
  // from the view.
  const char* command_line;  // nullptr: interactive, Host > Open
  std::vector<std::string> log;
  // In seconds since 1970. An empty list is a check too: the clock must not have been touched.
  std::vector<int64_t> clock_sets;  // what the simulated clock was set to
};

// The server's answer is fixed at 90 s before the clock's start. Over UDP the first datagram gets
// no reply and the second goes out 3 s later, so the clock has moved on and the difference is 93.
// A correction counts only when the clock is set: with -30 it is set to the start less 120. The
// command line's 15 gives the start less 75, and sets the clock although the settings do not ask
// for it.
const SuccessCase kSuccess[] = {
    {"tcp_dotted", "UseTCP=1\n", "127.0.0.1", nullptr,
     {"Resolving 127.0.0.1...", "Trying 127.0.0.1...", "[127.0.0.1]",
      std::string("Time from host using TCP/IP = ") + kServerTime, "The difference is 90 seconds"},
     {}},
    {"udp_dotted", "UseTCP=0\n", "127.0.0.1", nullptr,
     {"Resolving 127.0.0.1...", "Trying 127.0.0.1...", "sending UDP datagram", "re-sending UDP datagram",
      std::string("Time from host using UDP/IP = ") + kServerTime, "The difference is 93 seconds"},
     {}},
    {"tcp_by_name", "UseTCP=1\n", "timehost", nullptr,
     {"Resolving timehost...", "Trying 127.0.0.1...", "[timehost]",
      std::string("Time from host using TCP/IP = ") + kServerTime, "The difference is 90 seconds"},
     {}},
    {"udp_by_name_first_address", "UseTCP=0\n", "twohomes", nullptr,
     {"Resolving twohomes...", "Trying 127.0.0.1...", "sending UDP datagram", "re-sending UDP datagram",
      std::string("Time from host using UDP/IP = ") + kServerTime, "The difference is 93 seconds"},
     {}},
    {"correction_clock_off", "UseTCP=1\nAddSeconds=3600\n", "127.0.0.1", nullptr,
     {"Resolving 127.0.0.1...", "Trying 127.0.0.1...", "[127.0.0.1]",
      std::string("Time from host using TCP/IP = ") + kServerTime, "The difference is 90 seconds"},
     {}},
    {"correction_clock_on", "UseTCP=1\nAddSeconds=-30\nUpdateSysTime=1\n", "127.0.0.1", nullptr,
     {"Resolving 127.0.0.1...", "Trying 127.0.0.1...", "[127.0.0.1]",
      "System time set to Tue Nov 14 22:11:20 2023 GMT", "The difference is 0 seconds"},
     {kClockStart - 120}},
    {"command_line_sets_the_clock", "UseTCP=1\n", "127.0.0.1", "127.0.0.1 15",
     {"Resolving 127.0.0.1...", "Trying 127.0.0.1...", "[127.0.0.1]",
      "System time set to Tue Nov 14 22:12:05 2023 GMT", "The difference is 0 seconds"},
     {kClockStart - 75}},
};

class SuccessTest : public QueryTest, public ::testing::WithParamInterface<SuccessCase> {};
PRINT_CASE_AS_NAME(SuccessCase)

TEST_P(SuccessTest, LogCaptionCursorAndMenu) {
  const SuccessCase& c = GetParam();
  rfc868::Options o;
  o.udp_mode = rfc868::UdpMode::Nth;  // the first datagram goes unanswered: the query is seen running
  o.nth = 2;
  Serve(o);
  Settings(c.settings, c.host);
  bool use_tcp = std::string(c.settings).find("UseTCP=1") != std::string::npos;
  std::vector<w16headless::MenuItemView> during;
  bool wait_cursor = false;
  std::string caption_during;
  if (!c.command_line) {
    // The calls on screen() queue a script that is played while Run is under way. What the steps
    // store can be checked only after Run, and the variables they capture by reference must live
    // until then.
    screen().Menu(IDM_OPEN);
    if (!use_tcp) {
      // One second lies well inside the first 3-second UDP wait, so the menu, cursor and caption
      // are read while the query is still running. A TCP query is answered at once and has no such
      // moment to look at.
      screen().Wait(1000);
      screen().OpenMenu(0);
      screen().Then([&] {
        during = screen().MenuItems(0);
        wait_cursor = screen().WaitCursor();
        caption_during = screen().Caption();
      });
    }
    screen().Until([] { return QueryBusy == 0; });
    screen().OpenMenu(0);
  }
  std::vector<w16headless::MenuItemView> after;
  // Queued for both kinds of run, but a command-line run checks neither the menu nor the view,
  // only the captions.
  screen().Then([&] { after = screen().MenuItems(0); });
  std::vector<std::string> log;
  screen().Then([&] { log = Log(); });
  EXPECT_EQ(Run(c.command_line ? c.command_line : ""), 0);
  EXPECT_TRUE(screen().Boxes().empty()) << screen().Boxes().front().text;
  if (c.command_line) {
    // The window closed by itself; what it showed last stands in its captions.
    auto captions = screen().Captions();
    // The window puts each log line into its caption behind the 12 characters of the program's
    // name and dash. Stripping them gives the log back in order; captions of another form are
    // skipped.
    std::vector<std::string> shown;
    for (auto& cap : captions)
      if (cap.rfind("Clockwell - ", 0) == 0) shown.push_back(cap.substr(12));
    // At least as many, not exactly: further captions follow the log lines, the last of them with
    // the host's name. This check also keeps the range built on the next line inside the vector.
    ASSERT_GE(shown.size(), c.log.size());
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + static_cast<long>(c.log.size())), c.log);
    EXPECT_EQ(captions.back(), std::string("Clockwell - ") + c.host);
  } else {
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(screen().Captions().back(), std::string("Clockwell - ") + c.host);
    EXPECT_FALSE(screen().WaitCursor());
    // Guards the fixed positions used below: 0 is Open, 1 Setup, 3 Exit and 5 the first history
    // entry, which holds the host just asked.
    ASSERT_GE(after.size(), 6u);
    EXPECT_FALSE(after[0].grayed) << "Open";
    EXPECT_FALSE(after[1].grayed) << "Setup";
    EXPECT_EQ(after[5].text, std::string("&1 ") + c.host);
    EXPECT_FALSE(after[5].grayed);
    EXPECT_FALSE(after[5].checked);
    if (!use_tcp) {
      EXPECT_TRUE(wait_cursor);
      EXPECT_EQ(caption_during, "Clockwell");
      ASSERT_GE(during.size(), 6u);
      EXPECT_TRUE(during[0].grayed) << "Open while a query runs";
      EXPECT_TRUE(during[1].grayed) << "Setup while a query runs";
      EXPECT_FALSE(during[3].grayed) << "Exit stays";
      EXPECT_TRUE(during[5].grayed) << "history while a query runs";
    }
  }
  EXPECT_EQ(w16test::SimSets(), c.clock_sets);
  if (!use_tcp) {
    auto grams = server_->Datagrams();
    ASSERT_FALSE(grams.empty());
    EXPECT_EQ(grams[0].bytes, std::vector<uint8_t>{0x0A}) << "the request is one line feed";
  }
}

INSTANTIATE_TEST_SUITE_P(Queries, SuccessTest, ::testing::ValuesIn(kSuccess),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- every address of a host ----------------------------------------------

// The hosts file: "walker" is 127.0.0.3 (nobody there) then 127.0.0.1,
// "mixed" ::1 then 127.0.0.1, "dead" 127.0.0.3 then 127.0.0.4.
struct WalkCase {
  const char* name;
  const char* settings;
  // There is one server, so the other loopback address refuses: with false, 'mixed' meets a
  // refusal on ::1 and goes on to 127.0.0.1.
  bool server_v6;  // the server on ::1 instead of 127.0.0.1
  const char* host;
  std::string box;  // empty: the time comes
  std::vector<std::string> log;  // a failure keeps the store's first, empty row
};

// These strings are built when the program starts, in the order they are written. They must stand
// above the tables that copy or join them, or the rows would be made from strings not yet
// constructed.
const std::string kRefused = "WSAECONNREFUSED: Connection refused";
const std::string kTcpTime = std::string("Time from host using TCP/IP = ") + kServerTime;
const std::string kUdpTime = std::string("Time from host using UDP/IP = ") + kServerTime;

// A refusal is logged on its own and the next address is tried; only when the last one fails does
// the general message come before the error, together with the box. A family of 4 or 6 drops the
// other kind of address, even one typed as a literal, which then ends in WSANO_DATA. The value 5
// is neither and restricts nothing.
const WalkCase kWalk[] = {
    {"tcp_dead_first_address", "UseTCP=1\n", false, "walker", "",
     {"Resolving walker...", "Trying 127.0.0.3...", kRefused, "Trying 127.0.0.1...", "[walker]", kTcpTime,
      "The difference is 90 seconds"}},
    {"udp_refused_first_address", "UseTCP=0\n", false, "walker", "",
     {"Resolving walker...", "Trying 127.0.0.3...", "sending UDP datagram", kRefused, "Trying 127.0.0.1...",
      "sending UDP datagram", kUdpTime, "The difference is 90 seconds"}},
    {"tcp_ipv6_first_refused", "UseTCP=1\n", false, "mixed", "",
     {"Resolving mixed...", "Trying ::1...", kRefused, "Trying 127.0.0.1...", "[mixed]", kTcpTime,
      "The difference is 90 seconds"}},
    {"tcp_ipv6_literal", "UseTCP=1\n", true, "::1", "",
     {"Resolving ::1...", "Trying ::1...", "[::1]", kTcpTime, "The difference is 90 seconds"}},
    {"udp_ipv6_literal_in_brackets", "UseTCP=0\n", true, "[::1]", "",
     {"Resolving [::1]...", "Trying ::1...", "sending UDP datagram", kUdpTime, "The difference is 90 seconds"}},
    {"only_ipv4", "UseTCP=1\nAddressFamily=4\n", false, "mixed", "",
     {"Resolving mixed...", "Trying 127.0.0.1...", "[mixed]", kTcpTime, "The difference is 90 seconds"}},
    {"only_ipv6", "UseTCP=0\nAddressFamily=6\n", true, "mixed", "",
     {"Resolving mixed...", "Trying ::1...", "sending UDP datagram", kUdpTime, "The difference is 90 seconds"}},
    {"odd_family_allows_both", "UseTCP=1\nAddressFamily=5\n", false, "mixed", "",
     {"Resolving mixed...", "Trying ::1...", kRefused, "Trying 127.0.0.1...", "[mixed]", kTcpTime,
      "The difference is 90 seconds"}},
    {"every_address_refused", "UseTCP=1\n", false, "dead", "Cannot connect to remote server!\n" + kRefused,
     {"", "Resolving dead...", "Trying 127.0.0.3...", kRefused, "Trying 127.0.0.4...",
      "Cannot connect to remote server!", kRefused}},
    {"udp_every_address_refused", "UseTCP=0\n", false, "dead", "Error occurred during retrieval!\n" + kRefused,
     {"", "Resolving dead...", "Trying 127.0.0.3...", "sending UDP datagram", kRefused, "Trying 127.0.0.4...",
      "sending UDP datagram", "Error occurred during retrieval!", kRefused}},
    {"dotted_address_when_only_ipv6", "UseTCP=1\nAddressFamily=6\n", false, "127.0.0.1",
     "Unrecognized host name.\nWSANO_DATA: Valid name, no data record of requested type",
     {"", "Resolving 127.0.0.1...", "Unrecognized host name.", "WSANO_DATA: Valid name, no data record of requested type"}},
    {"ipv6_literal_when_only_ipv4", "UseTCP=1\nAddressFamily=4\n", true, "::1",
     "Unrecognized host name.\nWSANO_DATA: Valid name, no data record of requested type",
     {"", "Resolving ::1...", "Unrecognized host name.", "WSANO_DATA: Valid name, no data record of requested type"}},
};

class WalkTest : public QueryTest, public ::testing::WithParamInterface<WalkCase> {};
PRINT_CASE_AS_NAME(WalkCase)

TEST_P(WalkTest, TriesEachAddressInTurn) {
  const WalkCase& c = GetParam();
  rfc868::Options o;
  o.ipv6 = c.server_v6;
  Serve(o);
  Settings(c.settings, c.host);
  screen().Menu(IDM_OPEN);
  // An answer is queued only for the rows that expect a box; the others check below that none
  // came.
  if (!c.box.empty()) screen().Answer(IDOK);
  screen().Until([] { return QueryBusy == 0; });
  std::vector<std::string> log;
  screen().Then([&] { log = Log(); });
  EXPECT_EQ(Run(), 0);
  if (!c.box.empty()) {
    ASSERT_EQ(screen().Boxes().size(), 1u) << "one box, for the last address";
    EXPECT_EQ(screen().Boxes()[0].text, c.box);
  } else {
    EXPECT_TRUE(screen().Boxes().empty()) << screen().Boxes().front().text;
  }
  // The whole log is compared, so an address tried twice, left out or tried in another order fails
  // here.
  EXPECT_EQ(log, c.log);
  EXPECT_EQ(screen().Captions().back(), std::string("Clockwell - ") + c.host);
  EXPECT_EQ(w16test::OpenSockets(), 0u) << "every try's socket is closed";
}

INSTANTIATE_TEST_SUITE_P(Addresses, WalkTest, ::testing::ValuesIn(kWalk),
                         [](const auto& info) { return std::string(info.param.name); });

// A leading -6 on the command line restricts the query over the settings.
TEST_F(QueryTest, CommandLineFamilyOptionBeforeTheHost) {
  rfc868::Options o;
  o.ipv6 = true;
  Serve(o);
  Settings("UseTCP=1\nAddressFamily=4\n", "");
  RunOptions.Family = 6;  // -6, as read before the host
  EXPECT_EQ(Run("mixed 15"), 0);
  std::vector<std::string> shown;
  for (auto& cap : screen().Captions())
    if (cap.rfind("Clockwell - ", 0) == 0) shown.push_back(cap.substr(12));
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Trying ::1..."), shown.end());
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "Trying 127.0.0.1..."), shown.end());
  EXPECT_EQ(screen().Captions().back(), "Clockwell - mixed");
  // The server's time is 90 s behind the clock's start and the correction adds 15, hence 75 s
  // before it.
  EXPECT_EQ(w16test::SimSets(), (std::vector<int64_t>{kClockStart - 75}));
}

// Each try has its own watchdog: a first address whose connect never
// completes times out, and the next address still gets its full time.
TEST_F(QueryTest, WatchdogCoversEachTry) {
  Serve();
  // The settings give each try 10 s. WSAEWOULDBLOCK is the usual answer of a connect that is still
  // under way, so the program takes the faulty call for a started one and waits for an event that
  // does not come.
  Settings("UseTCP=1\nTCPTimeout=10\n", "walker");
  // The first connect is left hanging: its outcome never comes.
  screen().Then([] { w16test::FailNext(Op::Connect, 1, WSAEWOULDBLOCK); });
  screen().Menu(IDM_OPEN);
  screen().Until([] { return QueryBusy == 0; });
  std::vector<std::string> log;
  screen().Then([&] { log = Log(); });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(screen().Boxes().empty()) << screen().Boxes().front().text;
  // The difference is 100 because the first address used up its 10 s on the simulated clock before
  // the second one answered: 90 + 10.
  EXPECT_EQ(log, (std::vector<std::string>{"Resolving walker...", "Trying 127.0.0.3...",
                                           "WSAETIMEDOUT: Connection timed out", "Trying 127.0.0.1...", "[walker]",
                                           kTcpTime, "The difference is 100 seconds"}));
}

// Here both connects of 'walker' hang. The first time-out only moves the query on to the next
// address; the second has no address left to turn to and becomes the box.
TEST_F(QueryTest, WatchdogEndsTheLastTryWithItsTimeOut) {
  Serve();
  Settings("UseTCP=1\nTCPTimeout=10\n", "walker");
  screen().Then([] { w16test::FailNext(Op::Connect, 2, WSAEWOULDBLOCK); });
  screen().Menu(IDM_OPEN);
  screen().Answer(IDOK);
  screen().Until([] { return QueryBusy == 0; });
  int64_t ended = 0;
  // The end is read in the script, right after the query stops. One watchdog shared by both tries
  // would give 10 here, not 20.
  screen().Then([&] { ended = w16test::SimCalendar(); });
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(screen().Boxes().size(), 1u);
  EXPECT_EQ(screen().Boxes()[0].text, "Cannot connect to remote server!\nWSAETIMEDOUT: Connection timed out");
  EXPECT_EQ(ended - kClockStart, 20) << "ten seconds for each of the two tries";
}

// ---- the server misbehaving ------------------------------------------------

struct MisbehaveCase {
  const char* name;
  bool tcp;
  // Both modes are given to the server in each case, but only the one for the protocol chosen by
  // tcp matters; the other is a filler.
  rfc868::TcpMode tcp_mode;
  rfc868::UdpMode udp_mode;
  // The length of the reply for the modes Short, Long and Bytes. The other modes have 4 here.
  int bytes;
  const char* box_text;  // nullptr: no box
  UINT box_style;
  std::vector<std::string> log_tail;  // the last lines of the log
};

// Four bytes decide. With fewer, the query ends in a message without a WinSock error and with the
// exclamation icon; with four or more, the first four are the time and the rest is ignored. A
// WinSock error brings the hand icon and its text. In time_then_reset the four bytes are already
// in, so the reset after them spoils nothing.
const MisbehaveCase kMisbehave[] = {
    {"closes_without_data", true, rfc868::TcpMode::CloseEmpty, rfc868::UdpMode::Time, 4,
     "Unable to get the time from server.", MB_OK | MB_ICONEXCLAMATION,
     {"[127.0.0.1]", "Unable to get the time from server."}},
    {"two_of_four_bytes", true, rfc868::TcpMode::Short, rfc868::UdpMode::Time, 2,
     "Unable to get the time from server.", MB_OK | MB_ICONEXCLAMATION,
     {"[127.0.0.1]", "Unable to get the time from server."}},
    {"five_tcp_bytes", true, rfc868::TcpMode::Long, rfc868::UdpMode::Time, 5, nullptr, 0,
     {std::string("Time from host using TCP/IP = ") + kServerTime, "The difference is 90 seconds"}},
    {"three_of_four_bytes", true, rfc868::TcpMode::Short, rfc868::UdpMode::Time, 3,
     "Unable to get the time from server.", MB_OK | MB_ICONEXCLAMATION,
     {"[127.0.0.1]", "Unable to get the time from server."}},
    {"eight_tcp_bytes", true, rfc868::TcpMode::Long, rfc868::UdpMode::Time, 8, nullptr, 0,
     {std::string("Time from host using TCP/IP = ") + kServerTime, "The difference is 90 seconds"}},
    // A longer datagram carries the time in its first four bytes, as inetd's
    // eight-byte reply does.
    {"five_byte_datagram", false, rfc868::TcpMode::Time, rfc868::UdpMode::Bytes, 5, nullptr, 0,
     {"sending UDP datagram", std::string("Time from host using UDP/IP = ") + kServerTime,
      "The difference is 90 seconds"}},
    {"eight_byte_datagram", false, rfc868::TcpMode::Time, rfc868::UdpMode::Bytes, 8, nullptr, 0,
     {"sending UDP datagram", std::string("Time from host using UDP/IP = ") + kServerTime,
      "The difference is 90 seconds"}},
    {"three_byte_datagram", false, rfc868::TcpMode::Time, rfc868::UdpMode::Bytes, 3,
     "Unable to get the time from server.", MB_OK | MB_ICONEXCLAMATION,
     {"sending UDP datagram", "Unable to get the time from server."}},
    {"refused", true, rfc868::TcpMode::Refuse, rfc868::UdpMode::Time, 4,
     "Cannot connect to remote server!\nWSAECONNREFUSED: Connection refused", MB_OK | MB_ICONHAND,
     {"Trying 127.0.0.1...", "Cannot connect to remote server!", "WSAECONNREFUSED: Connection refused"}},
    {"reset", true, rfc868::TcpMode::Reset, rfc868::UdpMode::Time, 4,
     "Cannot connect to remote server!\nWSAECONNRESET: Connection reset by peer", MB_OK | MB_ICONHAND,
     {"Cannot connect to remote server!", "WSAECONNRESET: Connection reset by peer"}},
    {"time_then_reset", true, rfc868::TcpMode::TimeReset, rfc868::UdpMode::Time, 4, nullptr, 0,
     {std::string("Time from host using TCP/IP = ") + kServerTime, "The difference is 90 seconds"}},
    {"silent_after_connecting", true, rfc868::TcpMode::Hold, rfc868::UdpMode::Time, 4,
     "Cannot connect to remote server!\nWSAETIMEDOUT: Connection timed out", MB_OK | MB_ICONHAND,
     {"[127.0.0.1]", "Cannot connect to remote server!", "WSAETIMEDOUT: Connection timed out"}},
};

class MisbehaveTest : public QueryTest, public ::testing::WithParamInterface<MisbehaveCase> {};
PRINT_CASE_AS_NAME(MisbehaveCase)

TEST_P(MisbehaveTest, ReportsAndEnds) {
  const MisbehaveCase& c = GetParam();
  rfc868::Options o;
  o.tcp_mode = c.tcp_mode;
  o.udp_mode = c.udp_mode;
  o.bytes = c.bytes;
  Serve(o);
  Settings(c.tcp ? "UseTCP=1\n" : "UseTCP=0\n");
  screen().Menu(IDM_OPEN);
  if (c.box_text) screen().Answer(IDOK);
  screen().Until([] { return QueryBusy == 0; });
  std::vector<std::string> log;
  screen().Then([&] { log = Log(); });
  EXPECT_EQ(Run(), 0);
  if (c.box_text) {
    ASSERT_EQ(screen().Boxes().size(), 1u) << "one failure, one box";
    EXPECT_EQ(screen().Boxes()[0].text, c.box_text);
    EXPECT_EQ(screen().Boxes()[0].style, c.box_style);
    EXPECT_EQ(screen().Boxes()[0].title, "Clockwell");
  } else {
    EXPECT_TRUE(screen().Boxes().empty());
  }
  ASSERT_GE(log.size(), c.log_tail.size());
  // Only the end of the log is compared, since the rows leave out the lines before it. The size
  // check above must come first, or the range would begin before the vector does.
  EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<long>(c.log_tail.size()), log.end()), c.log_tail);
  EXPECT_EQ(screen().Captions().back(), "Clockwell - 127.0.0.1");
  // Two views of the same fact: the program has given up its handle, and the socket layer counts
  // no socket still open.
  EXPECT_EQ(TimeSocket, INVALID_SOCKET);
  EXPECT_EQ(w16test::OpenSockets(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Servers, MisbehaveTest, ::testing::ValuesIn(kMisbehave),
                         [](const auto& info) { return std::string(info.param.name); });

// A TCP reply that comes in pieces: the bytes are gathered until all four
// are there.
struct SplitCase {
  const char* name;
  int chunk;
  int gap_ms;
};

// Runs a query against a server that sends its four bytes in chunks with a pause between them. A
// reader that took the first piece for the whole reply would report no time, or a wrong one.
class SplitReplyTest : public QueryTest, public ::testing::WithParamInterface<SplitCase> {};
PRINT_CASE_AS_NAME(SplitCase)

TEST_P(SplitReplyTest, GathersTheFourBytes) {
  const SplitCase& c = GetParam();
  rfc868::Options o;
  o.tcp_mode = rfc868::TcpMode::Drip;
  o.drip_chunk = c.chunk;
  o.drip_ms = c.gap_ms;  // below the loop's idle grace, so the watchdog does not jump in
  Serve(o);
  Settings("UseTCP=1\n");
  screen().Menu(IDM_OPEN);
  screen().Until([] { return QueryBusy == 0; });
  std::vector<std::string> log;
  screen().Then([&] { log = Log(); });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(screen().Boxes().empty()) << screen().Boxes().front().text;
  EXPECT_EQ(log, (std::vector<std::string>{"Resolving 127.0.0.1...", "Trying 127.0.0.1...", "[127.0.0.1]",
                                           std::string("Time from host using TCP/IP = ") + kServerTime,
                                           "The difference is 90 seconds"}));
  EXPECT_EQ(w16test::OpenSockets(), 0u);
}

// The three cases cover the ways the count can reach four: four pieces with three gaps, two equal
// pieces, and a last piece that is shorter than the chunk size.
INSTANTIATE_TEST_SUITE_P(Pieces, SplitReplyTest,
                         ::testing::Values(SplitCase{"one_byte_at_a_time", 1, 30}, SplitCase{"two_and_two", 2, 40},
                                           SplitCase{"three_then_one", 3, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// The era of the server's count through the whole query: the value on the
// wire and the clock in, the log and the clock set out.
struct EraCase {
  const char* name;
  // Seconds since 1900 as they stand on the wire, in 32 bits, so the count starts again at 0 in
  // 2036.
  uint32_t value;
  // The same moment in seconds since 1970, which the simulated clock is put at before the query.
  int64_t clock;
  bool tcp;
  std::string shown;
  std::vector<int64_t> sets;
};

// From wire to clock: subtract 2208988800, the seconds from 1900 to 1970, and add 4294967296 first
// when the count has wrapped. So 4294967295 gives 2085978495, the last second before the wrap, and
// 0 gives 2085978496. The row in_2040 is 154021504 + 4294967296 - 2208988800 = 2240000000. The
// highest row, 2208988799, gives 4294967295, the last value that 32 unsigned bits hold.
const EraCase kEra[] = {
    {"in_2040", 154021504u, INT64_C(2240000000), true, "Mon Dec 24 22:13:20 2040 GMT", {INT64_C(2240000000)}},
    {"wrap_itself_is_a_time", 0u, INT64_C(2085978496), true, "Thu Feb 07 06:28:16 2036 GMT", {INT64_C(2085978496)}},
    {"wrap_itself_over_udp", 0u, INT64_C(2085978496), false, "Thu Feb 07 06:28:16 2036 GMT", {INT64_C(2085978496)}},
    {"first_after_wrap", 1u, INT64_C(2085978497), false, "Thu Feb 07 06:28:17 2036 GMT", {INT64_C(2085978497)}},
    {"last_before_wrap", 4294967295u, INT64_C(2085978495), true, "Thu Feb 07 06:28:15 2036 GMT",
     {INT64_C(2085978495)}},
    {"in_2100", 2016466304u, INT64_C(4102444800), true, "Fri Jan 01 00:00:00 2100 GMT", {INT64_C(4102444800)}},
    {"last_second", 2208988799u, INT64_C(4294967295), false, "Sun Feb 07 06:28:15 2106 GMT", {INT64_C(4294967295)}},
};

class EraTest : public QueryTest, public ::testing::WithParamInterface<EraCase> {};
PRINT_CASE_AS_NAME(EraCase)

TEST_P(EraTest, SetsTheClockToTheTimeOfItsEra) {
  const EraCase& c = GetParam();
  rfc868::Options o;
  o.fixed = true;
  o.value = c.value;
  Serve(o);
  Settings(std::string(c.tcp ? "UseTCP=1\n" : "UseTCP=0\n") + "UpdateSysTime=1\n");
  // The clock is moved as the script's first step, before Open. It then already shows the expected
  // time, yet the set must still be recorded: sets holds one entry in each row.
  screen().Then([&] { w16test::SimSetCalendar(c.clock); });
  screen().Menu(IDM_OPEN);
  screen().Until([] { return QueryBusy == 0; });
  std::vector<std::string> log;
  screen().Then([&] { log = Log(); });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(screen().Boxes().empty()) << screen().Boxes().front().text;
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "System time set to " + c.shown);
  EXPECT_EQ(log.back(), "The difference is 0 seconds");
  EXPECT_EQ(w16test::SimSets(), c.sets);
}

INSTANTIATE_TEST_SUITE_P(Values, EraTest, ::testing::ValuesIn(kEra),
                         [](const auto& info) { return std::string(info.param.name); });

// Two queries in one run: the first gets a time over TCP, the second an empty datagram over UDP. A
// time left over from the first must not pass for the second one's answer, so exactly one box has
// to come, and it must say that there was no time.
TEST_F(QueryTest, EmptyReplyAfterAnEarlierTimeStillReportsNoTime) {
  rfc868::Options o;
  o.udp_mode = rfc868::UdpMode::Bytes;
  o.bytes = 0;
  Serve(o);
  Settings("UseTCP=1\n");
  screen().Menu(IDM_OPEN);
  screen().Until([] { return QueryBusy == 0; });
  screen().Then([&] { lstrcpy(AppSettings.HostName, "127.0.0.1"); });
  // The settings are changed between the queries, while none is running, so that the next Open
  // takes the other protocol.
  screen().Then([&] {
    AppSettings.UseTCP = 0;  // the second query goes over UDP and gets an empty datagram
  });
  screen().Menu(IDM_OPEN);
  screen().Answer(IDOK);
  screen().Until([] { return QueryBusy == 0; });
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(screen().Boxes().size(), 1u);
  EXPECT_EQ(screen().Boxes()[0].text, "Unable to get the time from server.");
}

// ---- UDP retransmission ----------------------------------------------------

struct RetryCase {
  const char* name;
  int cap;                       // UDPTimeout
  std::vector<int> sends;        // seconds of each datagram from the first
  int timeout;                   // seconds of the final time-out
};

// The re-sends follow waits of 3, 6, 24 and 192 s, and the final wait lasts as long as the cap.
// With 100 the sends are at 0, 3, 9 and 33, and the end is 33 + 100 = 133. With 3072 it is 225 +
// 3072 = 3297. The first wait is 3 s even when the cap is 1, which gives 3 + 1 = 4. No row sends
// more than five datagrams.
const RetryCase kRetry[] = {
    {"default_192", 192, {0, 3, 9, 33, 225}, 417},
    {"cap_100", 100, {0, 3, 9, 33}, 133},
    {"cap_20", 20, {0, 3, 9}, 29},
    {"cap_1", 1, {0, 3}, 4},
    {"cap_0_counts_as_1", 0, {0, 3}, 4},
    {"cap_negative_counts_as_1", -5, {0, 3}, 4},
    {"cap_3072", 3072, {0, 3, 9, 33, 225}, 3297},
    // 130 s runs as two slices of 65: the last slice of exactly 65 ends the wait.
    {"cap_130_two_slices", 130, {0, 3, 9, 33}, 163},
};

class RetryTest : public QueryTest, public ::testing::WithParamInterface<RetryCase> {};
PRINT_CASE_AS_NAME(RetryCase)

TEST_P(RetryTest, DatagramsAtTheirTimesThenTimeOut) {
  const RetryCase& c = GetParam();
  rfc868::Options o;
  o.udp_mode = rfc868::UdpMode::Silent;
  Serve(o);
  Settings("UseTCP=0\nUDPRetry=10\nUDPTimeout=" + std::to_string(c.cap) + "\n");
  screen().Menu(IDM_OPEN);
  // Only the query's own datagrams count: over a run this long, a test
  // beside this one may send to a port this server has since been given.
  uint16_t client = 0;
  // The port is read as soon as the query waits for its reply, when its socket exists and has
  // sent. After the query TimeSocket is no longer a socket, so this cannot be put off; the check
  // that client is not 0 shows that the step ran.
  screen().Until([] { return QueryState == QS_UDPWAIT; });
  screen().Then([&] { client = w16test::LocalPort(TimeSocket); });
  // The query's datagrams counted once at least `at_least` of them have
  // come, or once nothing more comes within a bound of real time (a busy
  // machine may hold the server's thread back for a while).
  auto sent = [&](size_t at_least) {
    size_t n = 0;
    // The server can wait only for a total that includes foreign datagrams. If one of those fills
    // a place, the next round asks for one more: with two wanted and one stranger among the first
    // two, n is 1 and the loop waits for a third.
    for (size_t total = at_least;; ++total) {
      bool came = server_->WaitForDatagrams(total, 20000);
      n = 0;
      for (const auto& d : server_->Datagrams()) n += d.from_port == client;
      // When nothing more comes, the short count is returned, so the caller's comparison fails
      // with a number and the test does not hang.
      if (n >= at_least || !came) return n;
    }
  };
  // Just before and just after each moment, count what came in.
  int at = 0;
  std::vector<int> moments = c.sends;
  // The send at 0 has already happened when the timing begins, so it has no moment before it to
  // look at.
  moments.erase(moments.begin());
  for (size_t k = 0; k < moments.size(); ++k) {
    int m = moments[k];
    int before = m * 1000 - 100;
    screen().Wait(static_cast<uint64_t>(before - at));
    size_t expected_before = k + 1;
    // expected_before is captured by value because the step runs long after this round of the loop
    // has ended. The names captured by reference belong to the test itself and outlive Run.
    screen().Then([&, expected_before] { EXPECT_EQ(sent(expected_before), expected_before); });
    screen().Wait(200);
    screen().Then([&, expected_before] { EXPECT_EQ(sent(expected_before + 1), expected_before + 1); });
    at = m * 1000 + 100;
  }
  // The time-out is bracketed in the same way: 100 ms before it the query must still be busy
  // without a box, 100 ms after it the box must be up.
  screen().Wait(static_cast<uint64_t>(c.timeout * 1000 - 100 - at));
  screen().Then([&] {
    EXPECT_TRUE(screen().Boxes().empty()) << "not timed out before " << c.timeout << " s";
    EXPECT_EQ(QueryBusy, 1);
  });
  screen().Wait(200);
  screen().Then([&] {
    ASSERT_EQ(screen().Boxes().size(), 1u) << "timed out at " << c.timeout << " s";
    EXPECT_EQ(screen().Boxes()[0].text, "Cannot connect to remote server!\nWSAETIMEDOUT: Connection timed out");
  });
  screen().Answer(IDOK);
  screen().Until([] { return QueryBusy == 0; });
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(client, 0);
  // Counted once more at the end, so that a datagram sent together with the time-out or after it
  // would be noticed.
  EXPECT_EQ(sent(c.sends.size()), c.sends.size());
  EXPECT_EQ(w16test::TimerCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Caps, RetryTest, ::testing::ValuesIn(kRetry),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, ReplyAfterTheSecondResendIsReadAtOnce) {
  rfc868::Options o;
  o.udp_mode = rfc868::UdpMode::Nth;
  o.nth = 3;
  Serve(o);
  Settings("UseTCP=0\n");
  screen().Menu(IDM_OPEN);
  screen().Until([] { return QueryBusy == 0; });
  std::vector<std::string> log;
  screen().Then([&] { log = Log(); });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(screen().Boxes().empty());
  // The two waits add 3 + 6 to the 90 s. A program that looked for the reply only at the end of
  // its third wait, 24 s later, would show 123.
  EXPECT_EQ(log, (std::vector<std::string>{"Resolving 127.0.0.1...", "Trying 127.0.0.1...", "sending UDP datagram",
                                           "re-sending UDP datagram", "re-sending UDP datagram",
                                           std::string("Time from host using UDP/IP = ") + kServerTime,
                                           "The difference is 99 seconds"}))
      << "two waits, 3 and 6 seconds, passed on the simulated clock";
  EXPECT_EQ(w16test::TimerCount(), 0u) << "the timer stopped";
}

TEST_F(QueryTest, SecondUdpQueryStartsItsRetriesAfresh) {
  rfc868::Options o;
  o.udp_mode = rfc868::UdpMode::Nth;
  o.nth = 2;  // the first query re-sends once; the second is never answered
  Serve(o);
  Settings("UseTCP=0\nUDPTimeout=20\n");
  screen().Menu(IDM_OPEN);
  screen().Until([] { return QueryBusy == 0; });
  screen().Menu(IDM_OPEN);
  // Its own schedule: sends at 0, 3 and 9 s, the time-out at 29 s.
  const int sends[] = {3, 9};
  int at = 0;
  // The first query sent two datagrams, and the total runs on over both queries. Before 3 s the
  // second query has added one, so the total is 3, and after 3 s it is 4; around 9 s the totals
  // are 4 and 5.
  size_t count = 2;
  for (int m : sends) {
    screen().Wait(static_cast<uint64_t>(m * 1000 - 100 - at));
    screen().Then([this, count] {
      // The result of the wait is not needed: it only gives the server's thread time to take in
      // what was sent, and the exact count is checked next.
      server_->WaitForDatagrams(count + 1, 2000);
      EXPECT_EQ(server_->Datagrams().size(), count + 1) << "before " << count;
    });
    screen().Wait(200);
    screen().Then([this, count] {
      EXPECT_TRUE(server_->WaitForDatagrams(count + 2, 2000));
      EXPECT_EQ(server_->Datagrams().size(), count + 2);
    });
    at = m * 1000 + 100;
    ++count;
  }
  // After the send at 9 s comes one last wait of the cap's 20 s, so the end is due at 29 s. Had
  // the second query carried on the first one's schedule, its times would differ from these.
  screen().Wait(static_cast<uint64_t>(29000 - 100 - at));
  screen().Then([&] { EXPECT_TRUE(screen().Boxes().empty()) << "timed out before 29 s"; });
  screen().Wait(200);
  screen().Then([&] { EXPECT_EQ(screen().Boxes().size(), 1u) << "no time-out at 29 s"; });
  screen().Answer(IDOK);
  screen().Until([] { return QueryBusy == 0; });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(server_->Datagrams().size(), 5u) << "two for the first query, three for the second";
}

TEST_F(QueryTest, CloseWithoutDataAfterAGoodQueryReportsNoTime) {
  Serve();
  rfc868::Options empty;
  empty.tcp_mode = rfc868::TcpMode::CloseEmpty;
  empty.udp = false;
  rfc868::Server closing(empty);
  std::string error;
  ASSERT_TRUE(closing.Start(&error)) << error;
  // The second server has a services file of its own. The first query still finds the one that
  // Serve wrote, and the switch is made by changing the variable, not the file.
  std::string services = profile_dir() + "/closing.services";
  std::ofstream(services) << "time " << closing.tcp_port() << "/tcp\n";
  Settings("UseTCP=1\n");
  screen().Menu(IDM_OPEN);
  screen().Until([] { return QueryBusy == 0; });
  std::vector<std::string> first;
  // The variable has to change within the script, between the queries. Set before Run, it would
  // send the first query to the closing server too, and there would be no earlier time left to
  // report by mistake.
  screen().Then([&] {
    first = Log();
    setenv("CLOCKWELL_SERVICES", services.c_str(), 1);
  });
  screen().Menu(IDM_OPEN);
  screen().Answer(IDOK);
  screen().Until([] { return QueryBusy == 0; });
  std::vector<std::string> second;
  screen().Then([&] { second = Log(); });
  EXPECT_EQ(Run(), 0);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), "The difference is 90 seconds");
  ASSERT_EQ(screen().Boxes().size(), 1u) << "the old time must not be reported again";
  EXPECT_EQ(screen().Boxes()[0].text, "Unable to get the time from server.");
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.back(), "Unable to get the time from server.");
}

TEST_F(QueryTest, HistoryItemCheckedDuringItsQueryOnly) {
  rfc868::Options o;
  o.udp_mode = rfc868::UdpMode::Nth;
  o.nth = 2;  // the query runs for 3 s
  Serve(o);
  // TimeServer names another host than Host1, so the query has to take its host from the history
  // item chosen. The simulated server answers for 127.0.0.1.
  WriteSettings("[Pellaro]\nUseTCP=0\nTimeServer=other\nHost1=127.0.0.1\nHost2=other\n");
  screen().Menu(IDM_HISTORY1);
  screen().Wait(1000);
  bool during = false, busy = false;
  screen().Then([&] {
    busy = QueryBusy != 0;
    // The mark is read from the real menu by the item's command, and the other state bits, such as
    // grayed, are masked off.
    during = (GetMenuState(GetSubMenu(GetMenu(MainWindow), 0), IDM_HISTORY1, MF_BYCOMMAND) & MF_CHECKED) != 0;
  });
  screen().Until([] { return QueryBusy == 0; });
  // Starts as the opposite of what is expected, as during does above, so a step that never ran
  // makes the test fail.
  bool after = true;
  screen().Then([&] {
    after = (GetMenuState(GetSubMenu(GetMenu(MainWindow), 0), IDM_HISTORY1, MF_BYCOMMAND) & MF_CHECKED) != 0;
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(busy);
  EXPECT_TRUE(during) << "the chosen item is checked while its query runs";
  EXPECT_FALSE(after) << "and unchecked when it ends";
  EXPECT_TRUE(screen().Boxes().empty());
}

TEST_F(QueryTest, MouseOverTheWindowShowsTheHourglassDuringAQuery) {
  rfc868::Options o;
  o.udp_mode = rfc868::UdpMode::Nth;
  o.nth = 2;
  Serve(o);
  Settings("UseTCP=0\n");
  screen().Menu(IDM_OPEN);
  screen().Wait(1000);
  // The pointer comes back from another window, which showed the arrow.
  screen().Then([] { SetCursor(LoadCursor(0, IDC_ARROW)); });
  screen().MouseMove(40, 20);
  bool during = false;
  screen().Then([&] { during = screen().WaitCursor(); });
  screen().Until([] { return QueryBusy == 0; });
  // The cursor is put wrong on purpose before each move: the arrow during the query, the hourglass
  // after it. Only a window that sets the cursor on the mouse move itself passes both checks.
  screen().Then([] { SetCursor(LoadCursor(0, IDC_WAIT)); });
  screen().MouseMove(40, 20);
  bool after = true;
  screen().Then([&] { after = screen().WaitCursor(); });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(during) << "a mouse move during the query shows the hourglass";
  EXPECT_FALSE(after) << "and the arrow after it";
}

// ---- the watchdog -----------------------------------------------------------

struct WatchdogCase {
  const char* name;
  const char* host;
  Op stall;  // the lookup that never answers; Op::Connect: a connection that never completes
  const char* box_text;
};

// The error is WSAETIMEDOUT in all three; the first line of the box tells which step was stuck.
// The host row asks for a name so that there is a host lookup to stall.
const WatchdogCase kWatchdog[] = {
    {"service", "127.0.0.1", Op::GetServByName,
     "Cannot locate port for time service!\nWSAETIMEDOUT: Connection timed out"},
    {"host", "timehost", Op::GetHostByName, "Unrecognized host name.\nWSAETIMEDOUT: Connection timed out"},
    {"connect", "127.0.0.1", Op::Connect, "Cannot connect to remote server!\nWSAETIMEDOUT: Connection timed out"},
};

class WatchdogTest : public QueryTest, public ::testing::WithParamInterface<WatchdogCase> {};
PRINT_CASE_AS_NAME(WatchdogCase)

TEST_P(WatchdogTest, ExpiresWithItsMessage) {
  const WatchdogCase& c = GetParam();
  Serve();
  Settings("UseTCP=1\nTCPTimeout=30\n", c.host);
  // A connection is no lookup, so it is held up in another way: connect reports that it is under
  // way and no event follows. Both are arranged before the query starts.
  if (c.stall == Op::Connect) w16test::FailNext(Op::Connect, 1, WSAEWOULDBLOCK);
  else w16test::StallLookup(c.stall, true);
  screen().Menu(IDM_OPEN);
  // The two waits look 100 ms before and 100 ms after the 30 s of the setting, so a watchdog that
  // fires early or late fails.
  screen().Wait(29900);
  screen().Then([&] { EXPECT_TRUE(screen().Boxes().empty()); });
  screen().Wait(200);
  screen().Answer(IDOK);
  screen().Until([] { return QueryBusy == 0; });
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(screen().Boxes().size(), 1u);
  EXPECT_EQ(screen().Boxes()[0].text, c.box_text);
  EXPECT_EQ(w16test::PendingLookups(), 0u) << "the stalled lookup was cancelled";
  EXPECT_EQ(w16test::OpenSockets(), 0u);
}

INSTANTIATE_TEST_SUITE_P(States, WatchdogTest, ::testing::ValuesIn(kWatchdog),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, TcpTimeoutSetting) {
  struct Case {
    const char* value;
    INT16 watchdog;
  };
  // Zero and negative values mean no watchdog and are kept as they are. Above 65 the value is cut
  // to 65, so 100 gives the same watchdog as 65, while 64 stands.
  const Case cases[] = {{"0", 0}, {"-4", -4}, {"65", 65}, {"100", 65}, {"64", 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Each value is tried in a program started afresh, and the server, the settings and the
    // stalled lookup are set up anew for it.
    Restart();
    Serve();
    Settings(std::string("UseTCP=1\nTCPTimeout=") + c.value + "\n");
    // The service lookup is the query's first request. With no answer to it nothing can move the
    // query on, so only the watchdog or the user can end it.
    w16test::StallLookup(Op::GetServByName, true);
    screen().Menu(IDM_OPEN);
    screen().Then([&] {
      EXPECT_EQ(WatchdogSeconds, c.watchdog);
      EXPECT_EQ(w16test::TimerCount(), c.watchdog > 0 ? 1u : 0u);
    });
    if (c.watchdog > 0) {
      screen().Wait(static_cast<uint64_t>(c.watchdog) * 1000 - 100);
      screen().Then([&] { EXPECT_TRUE(screen().Boxes().empty()); });
      screen().Wait(200);
      screen().Then([&] { EXPECT_EQ(screen().Boxes().size(), 1u); });
      screen().Answer(IDOK);
    } else {
      // No watchdog: the query waits until the program is closed.
      screen().Wait(600000);
      // After ten simulated minutes the query must still be waiting. Closing the window then
      // brings a box of its own, because a query is running, and the IDOK answers that one.
      screen().Then([&] {
        EXPECT_TRUE(screen().Boxes().empty());
        EXPECT_EQ(QueryBusy, 1);
      });
      screen().Close();
      screen().Answer(IDOK);
    }
    EXPECT_EQ(Run(), 0);
  }
}

TEST_F(QueryTest, WatchdogThatCannotBeArmedAsksRetryOrCancel) {
  Serve();
  Settings("UseTCP=1\n");
  // Two failures match two presses of Retry: the third attempt arms the timer and the query runs
  // to its end. With the single failure arranged later and answered by Cancel, that makes the
  // three boxes counted below.
  w16test::FailNext(Op::SetTimer, 2);
  screen().Menu(IDM_OPEN);
  screen().Answer(IDRETRY);
  screen().Answer(IDRETRY);  // the third try arms it
  screen().Until([] { return QueryBusy == 0; });
  // Arranged in the script once the first query is over. Added at the start, it would have struck
  // the first query's third attempt.
  screen().Then([] { w16test::FailNext(Op::SetTimer, 1); });
  screen().Menu(IDM_OPEN);
  screen().Answer(IDCANCEL);
  // An empty log is the expected result here, so the variable starts with a row: a step that did
  // not run cannot look like success.
  std::vector<std::string> log = {"unread"};
  screen().Then([&] { log = Log(); });
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(screen().Boxes().size(), 3u);
  for (const auto& box : screen().Boxes()) {
    EXPECT_EQ(box.text, "Unable to register watchdog timer!");
    EXPECT_EQ(box.style, static_cast<UINT>(0x35));
    EXPECT_EQ(box.beep, 0xFFFFu) << "no beep";
  }
  EXPECT_TRUE(log.empty()) << "Cancel ends the query before anything is requested";
  EXPECT_EQ(screen().Captions().back(), "Clockwell - 127.0.0.1");
  EXPECT_FALSE(screen().WaitCursor());
  EXPECT_EQ(w16test::PendingLookups(), 0u);
}

// ---- failures through fault injection ----------------------------------------

struct FaultCase {
  const char* name;
  bool tcp;
  Op op;
  int error;
  // How many calls of this kind succeed before the one that fails. With 2, the third
  // WSAAsyncSelect fails.
  int skip;
  const char* box_text;
};

// Each step of a query fails once, and the first line of the box names the step. The two rows for
// AsyncSelect have no such line and show the WinSock error alone. The bind and send rows run over
// UDP.
const FaultCase kFaults[] = {
    {"service_request_not_started", true, Op::GetServByName, WSAENOBUFS, 0,
     "Cannot locate port for time service!\nWSAENOBUFS: No buffers space available"},
    {"host_request_not_started", true, Op::GetHostByName, WSAENOBUFS, 0,
     "Unrecognized host name.\nWSAENOBUFS: No buffers space available"},
    {"socket", true, Op::Socket, WSAEMFILE, 0, "Cannot obtain socket for connection!\nWSAEMFILE: Out of file handles"},
    {"bind", false, Op::Bind, WSAEADDRINUSE, 0, "Cannot bind socket to local port!\nWSAEADDRINUSE: Address already in use"},
    {"select_connect", true, Op::AsyncSelect, WSAENETDOWN, 0, "WSAENETDOWN: Network is down"},
    {"select_data", true, Op::AsyncSelect, WSAENETDOWN, 2, "WSAENETDOWN: Network is down"},
    {"connect", true, Op::Connect, WSAENETUNREACH, 0,
     "Cannot connect to remote server!\nWSAENETUNREACH: Network in unreachable"},
    {"send", false, Op::Send, WSAENETDOWN, 0, "Cannot send query to remote server!\nWSAENETDOWN: Network is down"},
    {"recv", true, Op::Recv, WSAECONNABORTED, 0,
     "Error occurred during retrieval!\nWSAECONNABORTED: Software caused connection abort"},
    {"shutdown", true, Op::Shutdown, WSAENETDOWN, 0, "Error occurred during shutdown!\nWSAENETDOWN: Network is down"},
};

class FaultTest : public QueryTest, public ::testing::WithParamInterface<FaultCase> {};
PRINT_CASE_AS_NAME(FaultCase)

TEST_P(FaultTest, ReportsOnceAndEnds) {
  const FaultCase& c = GetParam();
  Serve();
  // Only the host lookup needs a name to look up; the other faults use the dotted address.
  Settings(c.tcp ? "UseTCP=1\n" : "UseTCP=0\n", c.op == Op::GetHostByName ? "timehost" : "127.0.0.1");
  w16test::FailNext(c.op, 1, c.error, c.skip);
  screen().Menu(IDM_OPEN);
  screen().Answer(IDOK);
  screen().Until([] { return QueryBusy == 0; });
  // Read while the window is still up: closing it closes every socket.
  size_t open_after_the_query = 99;
  screen().Then([&] { open_after_the_query = w16test::OpenSockets(); });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(open_after_the_query, 0u) << "the failed query closed its socket";
  ASSERT_GE(screen().Boxes().size(), 1u);
  EXPECT_EQ(screen().Boxes()[0].text, c.box_text);
  EXPECT_EQ(screen().Boxes()[0].beep, static_cast<UINT>(MB_ICONHAND));
  // A failed shutdown is the one case where the number of boxes is left open; the first of them
  // must still be the expected one.
  if (c.op != Op::Shutdown) {
    EXPECT_EQ(screen().Boxes().size(), 1u) << "one failure, one box";
  }
  EXPECT_EQ(w16test::OpenSockets(), 0u);
  EXPECT_EQ(w16test::PendingLookups(), 0u);
  EXPECT_EQ(w16test::TimerCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A peer that refused or reset by the time the socket is drained has nothing
// left to send: the query that got its time reports no second failure.
TEST_F(QueryTest, RefusalOrResetMetWhileClosingIsNoFailure) {
  const struct {
    bool tcp;
    int error;
  } cases[] = {{false, WSAECONNREFUSED}, {true, WSAECONNREFUSED}, {false, WSAECONNRESET}, {true, WSAECONNRESET}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tcp ? "TCP, " : "UDP, ") + std::to_string(c.error));
    Serve();
    Settings(c.tcp ? "UseTCP=1\n" : "UseTCP=0\n");
    w16test::FailNext(Op::Recv, 1, c.error, 1);  // the reply is read; the drain meets the error
    screen().Menu(IDM_OPEN);
    screen().Until([] { return QueryBusy == 0; });
    std::vector<std::string> log;
    screen().Then([&] { log = Log(); });
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(screen().Boxes().empty());
    ASSERT_GE(log.size(), 2u);
    // The time line is the last but one, the difference follows it. That both are there shows that
    // the error met while closing did not replace the result.
    EXPECT_EQ(log[log.size() - 2],
              std::string("Time from host using ") + (c.tcp ? "TCP" : "UDP") + "/IP = " + kServerTime);
    // The next round needs a program that has not run yet, with empty lists of boxes and log rows.
    Restart();
  }
}

// The any-address names no server: the kernel would take it for this
// machine, so a query to it must fail rather than ask the local server.
TEST_F(QueryTest, AnyAddressIsRefusedRatherThanAskingThisMachine) {
  const struct {
    const char* host;
    bool tcp;
  } cases[] = {{"0.0.0.0", true}, {"0", true}, {"0.0.0.0", false}, {"0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + (c.tcp ? " over TCP" : " over UDP"));
    // A server has to be listening on this machine, or the test would prove nothing: a query that
    // reached the local host by mistake would show up in its lists of connections or datagrams.
    Serve();
    Settings(c.tcp ? "UseTCP=1\n" : "UseTCP=0\n", c.host);
    screen().Menu(IDM_OPEN);
    screen().Answer(IDOK);
    screen().Until([] { return QueryBusy == 0; });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(screen().Boxes().size(), 1u);
    EXPECT_EQ(screen().Boxes()[0].text,
              "Cannot connect to remote server!\nWSAEADDRNOTAVAIL: Cannot assign requested address");
    EXPECT_TRUE(server_->Connections().empty());
    EXPECT_TRUE(server_->Datagrams().empty());
    Restart();
  }
}

// ---- one failure, one box ------------------------------------------------------

// A failure's box that stays open past the TCP timeout: the box's own loop
// runs the timers meanwhile, and neither the watchdog nor a UDP re-send may
// act on a query that has already failed.
struct OneBoxCase {
  const char* name;
  bool tcp;
  const char* host;
  // A plain function pointer, which a lambda without captures turns into. It is called before the
  // query starts, so the fault waits for the first call of its kind.
  void (*arrange)();  // the fault; null: the server's reset does it
  bool post_udp_error;  // a read notification with an error while the reply is awaited
  const char* box_text;
};

const OneBoxCase kOneBox[] = {
    {"tcp_reset", true, "127.0.0.1", nullptr, false,
     "Cannot connect to remote server!\nWSAECONNRESET: Connection reset by peer"},
    {"udp_notification_error", false, "127.0.0.1", nullptr, true,
     "Cannot connect to remote server!\nWSAECONNREFUSED: Connection refused"},
    {"host_not_found", true, "timehost", [] { w16test::LookupReplyError(Op::GetHostByName, WSAHOST_NOT_FOUND); },
     false, "Unrecognized host name.\nWSAHOST_NOT_FOUND: Host not found"},
    {"no_time_service", true, "127.0.0.1", [] { w16test::LookupReplyError(Op::GetServByName, WSANO_DATA); }, false,
     "Cannot locate port for time service!\nWSANO_DATA: Valid name, no data record of requested type"},
    {"service_request_not_started", true, "127.0.0.1", [] { w16test::FailNext(Op::GetServByName, 1, WSAENOBUFS); },
     false, "Cannot locate port for time service!\nWSAENOBUFS: No buffers space available"},
    {"host_request_not_started", true, "timehost", [] { w16test::FailNext(Op::GetHostByName, 1, WSAENOBUFS); },
     false, "Unrecognized host name.\nWSAENOBUFS: No buffers space available"},
    {"bind", false, "127.0.0.1", [] { w16test::FailNext(Op::Bind, 1, WSAEADDRINUSE); }, false,
     "Cannot bind socket to local port!\nWSAEADDRINUSE: Address already in use"},
    {"select_connect", true, "127.0.0.1", [] { w16test::FailNext(Op::AsyncSelect, 1, WSAENETDOWN); }, false,
     "WSAENETDOWN: Network is down"},
};

class OneBoxTest : public QueryTest, public ::testing::WithParamInterface<OneBoxCase> {};
PRINT_CASE_AS_NAME(OneBoxCase)

TEST_P(OneBoxTest, BoxLeftOpenPastTheTimeout) {
  const OneBoxCase& c = GetParam();
  rfc868::Options o;
  // Both modes are set in each case, but only the rows without an earlier fault get far enough to
  // meet them: tcp_reset meets the reset, and udp_notification_error the silence.
  o.tcp_mode = rfc868::TcpMode::Reset;
  o.udp_mode = rfc868::UdpMode::Silent;
  Serve(o);
  Settings(std::string(c.tcp ? "UseTCP=1\n" : "UseTCP=0\n") + "TCPTimeout=30\n", c.host);
  if (c.arrange) c.arrange();
  screen().Menu(IDM_OPEN);
  if (c.post_udp_error) {
    screen().Until([] { return QueryState == QS_UDPWAIT; });
    // Posted only once the query waits for its reply, as the message has to carry the socket in
    // use then. WSAMAKESELECTREPLY packs the event and the error as WinSock does in its own
    // notifications.
    screen().Then([] { PostMessage(NetWindow, WM_NET_DATA, TimeSocket, WSAMAKESELECTREPLY(FD_READ, WSAECONNREFUSED)); });
  }
  screen().Until([this] { return screen().BoxOpen(); });
  // Past the watchdog and past two UDP waits, with the box still up.
  screen().Wait(31000);
  size_t boxes_while_open = 0;
  screen().Then([&] { boxes_while_open = screen().Boxes().size(); });
  screen().Answer(IDOK);
  screen().Until([] { return QueryBusy == 0; });
  // Another 70 s after the box is closed, for a timer that was only held back and not stopped.
  screen().Wait(70000);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(boxes_while_open, 1u);
  ASSERT_EQ(screen().Boxes().size(), 1u) << "one failure, one box";
  EXPECT_EQ(screen().Boxes()[0].text, c.box_text);
  if (!c.tcp) {
    // The row with the notification sent its first datagram before the error came; in the bind row
    // nothing had been sent yet.
    EXPECT_EQ(server_->Datagrams().size(), c.post_udp_error ? 1u : 0u) << "nothing re-sent after the failure";
  }
  EXPECT_EQ(w16test::TimerCount(), 0u);
  EXPECT_EQ(w16test::OpenSockets(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Failures, OneBoxTest, ::testing::ValuesIn(kOneBox),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- exit status ------------------------------------------------------------

// What a script running a command-line query learns from its exit code.
struct ExitCase {
  const char* name;
  const char* settings;
  const char* command_line;  // nullptr: interactive, one query by Host > Open
  rfc868::TcpMode tcp_mode;
  int refuse_set;  // an error the clock gives for a set, 0: none
  int answer;      // the button pressed on the box that comes, 0: none comes
  bool close_during;  // the user closes the window while the query runs
  // For a command-line run 0 means that the time came, 1 that it did not, and 3 that it came but
  // the clock could not be set. The interactive rows end with 0 even when their query failed.
  int code;
  // This and the next field have defaults, so a row may stop after the code: it then expects no
  // set of the clock and has no options.
  int sets = 0;                 // how often the clock was set
  const char* options = "";     // read as the options before the host
};

// In print_only the clock would refuse a set, yet the code is 0 and no box comes, since no set is
// tried. In cancelled the timeout of 0 switches the watchdog off, so closing the window is all
// that ends the query, and in a command-line run it asks no question first.
const ExitCase kExit[] = {
    {"time_received_clock_set", "UseTCP=1\n", "127.0.0.1", rfc868::TcpMode::Time, 0, 0, false, 0, 1},
    {"time_received_setting_refused", "UseTCP=1\n", "127.0.0.1", rfc868::TcpMode::Time, EPERM, IDOK, false, 3},
    // Only printed: nothing to refuse, the clock untouched.
    {"print_only", "UseTCP=1\n", "127.0.0.1", rfc868::TcpMode::Time, EPERM, 0, false, 0, 0, "-p"},
    {"print_only_then_set", "UseTCP=1\n", "127.0.0.1", rfc868::TcpMode::Time, 0, 0, false, 0, 1, "-p -s"},
    // A settings file asking for UDP, overruled for the run.
    {"tcp_over_the_settings", "UseTCP=0\n", "127.0.0.1", rfc868::TcpMode::Time, 0, 0, false, 0, 1, "--tcp"},
    {"no_data", "UseTCP=1\n", "127.0.0.1", rfc868::TcpMode::CloseEmpty, 0, IDOK, false, 1},
    {"refused", "UseTCP=1\n", "127.0.0.1", rfc868::TcpMode::Refuse, 0, IDOK, false, 1},
    {"timed_out", "UseTCP=1\nTCPTimeout=5\n", "127.0.0.1", rfc868::TcpMode::Hold, 0, IDOK, false, 1},
    {"lookup_failed", "UseTCP=1\n", "nosuch.test", rfc868::TcpMode::Time, 0, IDOK, false, 1},
    {"cancelled", "UseTCP=1\nTCPTimeout=0\n", "127.0.0.1", rfc868::TcpMode::Hold, 0, 0, true, 1},
    {"interactive_failure", "UseTCP=1\n", nullptr, rfc868::TcpMode::Refuse, 0, IDOK, false, 0},
    {"interactive_setting_refused", "UseTCP=1\nUpdateSysTime=1\nTimeServer=127.0.0.1\n", nullptr,
     rfc868::TcpMode::Time, EPERM, IDOK, false, 0},
};

class ExitStatusTest : public QueryTest, public ::testing::WithParamInterface<ExitCase> {};
PRINT_CASE_AS_NAME(ExitCase)

TEST_P(ExitStatusTest, TellsWhetherTheTimeCame) {
  const ExitCase& c = GetParam();
  rfc868::Options o;
  o.tcp_mode = c.tcp_mode;
  Serve(o);
  Settings(c.settings);
  std::vector<std::string> words;
  std::istringstream split(c.options);
  // The options are cut at blanks as a shell would do for simple words, and then read by the
  // program's own ReadOptions, which fills RunOptions for the run. An empty text gives no words,
  // and that must count as valid.
  for (std::string w; split >> w;) words.push_back(w);
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  int first = 0;
  char problem[128];
  ASSERT_EQ(ReadOptions(static_cast<int>(args.size()), args.data(), &first, problem, sizeof problem), OPTIONS_RUN);
  // All words must have been taken as options. If one were left over, it would be the host, which
  // comes in command_line here.
  ASSERT_EQ(first, static_cast<int>(args.size()));
  if (std::string(c.command_line ? c.command_line : "") == "nosuch.test")
    w16test::LookupReplyError(Op::GetHostByName, WSAHOST_NOT_FOUND);
  // Called for each row, also with 0, so a refusal arranged for one row does not reach the next.
  w16test::SimRefuseSets(c.refuse_set);
  if (!c.command_line) screen().Menu(IDM_OPEN);
  if (c.close_during) {
    // In this state the connection stands and the reply is awaited, so the window is closed in the
    // middle of a query and not before it has begun.
    screen().Until([] { return QueryState == QS_TCPWAIT; });
    screen().Close();
  }
  if (c.answer) screen().Answer(c.answer);
  if (!c.command_line) {
    screen().Until([] { return QueryBusy == 0; });
    screen().Close();
  }
  EXPECT_EQ(Run(c.command_line ? c.command_line : ""), c.code);
  EXPECT_EQ(screen().Boxes().size(), c.answer ? 1u : 0u);
  EXPECT_EQ(w16test::SimSets().size(), static_cast<size_t>(c.sets));
  EXPECT_FALSE(screen().Stuck());
}

INSTANTIATE_TEST_SUITE_P(Runs, ExitStatusTest, ::testing::ValuesIn(kExit),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, FailedCancelIsReportedButAlreadyDoneIsNot) {
  Serve();
  Settings("UseTCP=1\n");
  // Keeps a lookup pending, so that closing the window has something to cancel. The fault set in
  // the script then makes that cancellation fail, and its box comes second, after the one about
  // closing during a query.
  w16test::StallLookup(Op::GetServByName, true);
  screen().Menu(IDM_OPEN);
  screen().Then([] { w16test::FailNext(Op::CancelAsync, 1, WSAENETDOWN); });
  screen().Close();
  screen().Answer(IDOK);  // close during the query
  screen().Answer(IDOK);  // the failed cancellation
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(screen().Boxes().size(), 2u);
  EXPECT_EQ(screen().Boxes()[1].text, "Error occurred attempting to cancel request!\nWSAENETDOWN: Network is down");
}

TEST_F(QueryTest, StaleRepliesAndStrangeEvents) {
  rfc868::Options o;
  o.udp_mode = rfc868::UdpMode::Silent;
  Serve(o);
  // The short timeout lets the query end soon after the checks: 3 s for the first wait and 1 s for
  // the last, then the box that the script answers.
  Settings("UseTCP=0\nUDPTimeout=1\n");
  screen().Menu(IDM_OPEN);
  screen().Wait(1000);  // in the first 3-second wait
  std::vector<std::string> before;
  // SendMessage returns only after the window procedure has handled the message, so the log and
  // the state can be compared on the very next line.
  screen().Then([&] {
    before = Log();
    EXPECT_EQ(QueryState, QS_UDPWAIT);
    // Replies for tasks that are not the current one change nothing.
    SendMessage(NetWindow, WM_NET_SERVICE, static_cast<WPARAM>(LookupTask + 77), 0);
    SendMessage(NetWindow, WM_NET_HOST, static_cast<WPARAM>(LookupTask + 77), 0);
    // A connection event outside QS_CONNECT changes nothing either.
    SendMessage(NetWindow, WM_NET_CONNECT, TimeSocket, FD_CONNECT);
    EXPECT_EQ(Log(), before);
    // An event the data handler does not expect is only logged.
    SendMessage(NetWindow, WM_NET_DATA, TimeSocket, FD_WRITE);
    EXPECT_EQ(Log().back(), "Huh... Expected a FD_CONNECT | FD_CLOSE (2)");
    EXPECT_EQ(QueryState, QS_UDPWAIT);
  });
  screen().Answer(IDOK);
  screen().Until([] { return QueryBusy == 0; });
  EXPECT_EQ(Run(), 0);
}

TEST_F(QueryTest, ConnectionEventForAnotherSocketAndAnUnexpectedEvent) {
  Serve();
  Settings("UseTCP=1\n");
  w16test::FailNext(Op::Connect, 1, WSAEWOULDBLOCK);  // the real event never comes
  screen().Menu(IDM_OPEN);
  screen().Then([&] {
    ASSERT_EQ(QueryState, QS_CONNECT);
    // Posted and not sent: the handler opens a box, and this step has to return before the script
    // can answer it. The number next to TimeSocket stands for a socket that is not the query's.
    PostMessage(NetWindow, WM_NET_CONNECT, static_cast<WPARAM>(TimeSocket + 1), FD_CONNECT);
  });
  screen().Answer(IDOK);  // message 16
  screen().Then([&] {
    EXPECT_EQ(QueryState, QS_CONNECT) << "the query goes on";
    EXPECT_EQ(QueryBusy, 1);
    // The right socket with the wrong event: logged, then taken as FD_CONNECT.
    PostMessage(NetWindow, WM_NET_CONNECT, TimeSocket, FD_READ);
  });
  screen().Until([] { return QueryState != QS_CONNECT; });
  std::vector<std::string> log;
  screen().Then([&] { log = Log(); });
  // The socket never really connected: the watchdog ends the wait.
  screen().Answer(IDOK);
  screen().Until([] { return QueryBusy == 0; });
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(screen().Boxes().size(), 2u);
  EXPECT_EQ(screen().Boxes()[0].text, "Oops... You may have a broken WinSock.DLL!\nWSABASEERR: No error");
  EXPECT_EQ(screen().Boxes()[1].text, "Cannot connect to remote server!\nWSAETIMEDOUT: Connection timed out");
  // Row 0 is the running query's empty first row.
  ASSERT_EQ(log.size(), 7u);
  // Rows 1 and 2 are the Resolving and Trying lines. Rows 3 and 4 are the first box's text, row 5
  // notes the odd event, and row 6 is the line written on connecting, which shows that the event
  // was taken for a connection all the same.
  EXPECT_EQ(log[3], "Oops... You may have a broken WinSock.DLL!");
  EXPECT_EQ(log[4], "WSABASEERR: No error");
  EXPECT_EQ(log[5], "Huh... Expected a FD_CONNECT (1)");
  EXPECT_EQ(log[6], "[127.0.0.1]");
}

// ---- many queries -----------------------------------------------------------

TEST_F(QueryTest, AThousandQueriesLeaveNothingBehind) {
  // QUERIES in the environment changes the number of rounds, for instance for a shorter run. A
  // text that is no number counts as 0.
  const int kQueries = getenv("QUERIES") ? atoi(getenv("QUERIES")) : 1000;
  Serve();
  Settings("UseTCP=1\n");
  size_t heap_before = 0;
  int fds_before = 0;
  // The starting figures are taken once the program is up, so what it needs for itself is in both
  // figures and only what the queries leave behind makes a difference.
  screen().Then([&] {
    heap_before = w16test::HeapBlocks();
    fds_before = OpenDescriptors();
  });
  int done = 0;
  for (int i = 0; i < kQueries; ++i) {
    screen().Menu(IDM_OPEN);
    // The condition may be tried many times for one query. It counts only when it is about to
    // return true, so done grows by one for each query that ends.
    screen().Until([&done] {
      if (QueryBusy) return false;
      ++done;
      return true;
    });
    // Every second query goes over UDP.
    screen().Then([i] { AppSettings.UseTCP = static_cast<INT16>(i % 2); });
  }
  size_t heap_after = 0;
  int fds_after = 0;
  screen().Then([&] {
    // The last query's lines are the view's until the next Open.
    LogFreeLines(LogView.firstLine);
    LogView.firstLine = 0;
    LogView.lineCount = 0;
    heap_after = w16test::HeapBlocks();
    fds_after = OpenDescriptors();
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(done, kQueries);
  EXPECT_TRUE(screen().Boxes().empty()) << screen().Boxes().front().text;
  // Exact equality: a single block lost per query, or even one in the whole run, would fail.
  EXPECT_EQ(heap_after, heap_before);
  EXPECT_EQ(fds_after, fds_before);
  EXPECT_EQ(w16test::TimerCount(), 0u);
  EXPECT_EQ(w16test::OpenSockets(), 0u);
}

}  // namespace
