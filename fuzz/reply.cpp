// The bytes of a reply through the whole program: a query from the window
// (Host > Open) to a server on loopback that answers with the input's bytes,
// as a TCP stream or as a UDP datagram. Properties:
// - the query ends, and ends with exactly one report: either the time (and,
//   when asked, the clock set to it) or one message box;
// - four bytes or more are reported as the time of the first four, read by
//   their era (0 is the second of the 2036 wrap): the clock set to it with
//   the correction, or the difference from the clock shown; fewer are no
//   time;
// - nothing is left behind: no socket, no timer, no lookup.

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/posix.h"
#include "fuzz/targets.h"
#include "harness.h"
#include "kernel/resources.h"
#include "net/net.h"
#include "shell/shell.h"
#include "w16crt.h"
#include "w16headless.h"
#include "w16socktest.h"
#include "zotar.h"

namespace fuzz {
namespace {

constexpr int64_t kEpochOffset = 2208988800LL;
constexpr int64_t kEpochToWrap = 4294967296LL - kEpochOffset;  // 1970 to the count's wrap in 2036
constexpr int kWatchdogSeconds = 30;

ReplyServer& Server() {
  static ReplyServer* server = [] {
    FUZZ_CHECK(NetworkIsolated(), "the reply target runs only in a network namespace of its own");
    auto* s = new ReplyServer;
    FUZZ_CHECK(s->Start(), "the reply server could not start");
    return s;
  }();
  return *server;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

struct Query {
  std::string bytes;
  // What the query left: the log, the boxes and clock sets that came while
  // it ran, and what was still open when it ended.
  std::vector<std::string> log;
  std::vector<w16headless::BoxRecord> boxes;
  std::vector<int64_t> sets;
  int64_t start = 0;    // the calendar when it began
  int64_t elapsed = 0;  // how long it took on the simulated clock, if no set hides it
  int busy = -1;
  size_t sockets = 99, timers = 99, lookups = 99;
};

struct Mode {
  bool tcp, update, reset, twice;
  int16_t correction;
};

// The whole program, one query after another from the window, each
// answered with its own bytes.
void RunQueries(const Mode& m, std::vector<Query>& queries) {
  ReplyServer& server = Server();
  const std::string& dir = ScratchDir();
  setenv("CLOCKWELL_PROFILE_DIR", dir.c_str(), 1);
  setenv("TZ", "GMT0", 1);
  WriteText(dir + "/services", "time " + std::to_string(server.tcp_port()) + "/tcp\ntime " +
                                   std::to_string(server.udp_port()) + "/udp\n");
  WriteText(dir + "/hosts", "127.0.0.1 timehost\n");
  setenv("CLOCKWELL_SERVICES", (dir + "/services").c_str(), 1);
  setenv("CLOCKWELL_HOSTS", (dir + "/hosts").c_str(), 1);
  WriteText(dir + "/VESKORN.INI", "[Pellaro]\nTimeServer=127.0.0.1\nUseTCP=" + std::to_string(m.tcp) +
                                      "\nUpdateSysTime=" + std::to_string(m.update) +
                                      "\nAddSeconds=" + std::to_string(m.correction) +
                                      "\nTCPTimeout=" + std::to_string(kWatchdogSeconds) + "\n");

  // A fresh platform and program, as a new process would have.
  w16test::ResetPlatform();
  harness::ResetProgramState();
  w16headless::Screen& screen = w16headless::Headless();
  w16test::UseSimulatedClock(kClockStart);
  w16::InstallResources(ProgramResources(), ProgramResourceCount());

  for (Query& q : queries) {
    auto boxes_before = std::make_shared<size_t>(0);
    auto sets_before = std::make_shared<size_t>(0);
    screen.Then([&, boxes_before, sets_before] {
      server.Set(q.bytes, m.reset, m.twice);
      *boxes_before = screen.Boxes().size();
      *sets_before = w16test::SimSets().size();
      q.start = w16test::SimCalendar();
    });
    screen.Menu(IDM_OPEN);
    screen.Answer(IDOK);  // a box, if one comes, is read and closed
    screen.Answer(IDOK);  // and a second one, which must not come
    screen.Until([] { return QueryBusy == 0; });
    screen.Then([&, boxes_before, sets_before] {
      q.log = screen.Rows();
      while (!q.log.empty() && q.log.back().empty()) q.log.pop_back();
      q.boxes.assign(screen.Boxes().begin() + static_cast<long>(*boxes_before), screen.Boxes().end());
      q.sets.assign(w16test::SimSets().begin() + static_cast<long>(*sets_before), w16test::SimSets().end());
      q.elapsed = q.sets.empty() ? w16test::SimCalendar() - q.start : 0;
      q.busy = QueryBusy;
      q.sockets = w16test::OpenSockets();
      q.timers = w16test::TimerCount();
      q.lookups = w16test::PendingLookups();
    });
  }
  std::string line;
  FUZZ_CHECK(WinMain(w16::kTaskInstance, 0, line.data(), SW_SHOWNORMAL) == 0, "exit code");
  FUZZ_CHECK(w16test::ClockIsSimulated(), "the real clock is in use");
  FUZZ_CHECK(!screen.Stuck(), "the program got stuck");
}

// One query's report against its bytes.
void CheckQuery(const Mode& m, const Query& q, const std::string& which) {
  const std::string& bytes = q.bytes;
  const bool tcp = m.tcp, update = m.update, reset = m.reset;
  const int16_t correction = m.correction;
  const auto& boxes = q.boxes;
  const auto& sets = q.sets;
  const auto& log = q.log;
  const int64_t elapsed = q.elapsed;
  std::string shown;
  for (const auto& l : log) shown += "\n  " + l;
  std::string what = which + std::string(tcp ? "TCP" : "UDP") + " reply of " + std::to_string(bytes.size()) + " bytes;";
  for (const auto& b : boxes) what += " box \"" + b.text + "\";";
  what += " log:" + shown;
  FUZZ_CHECK(q.busy == 0, "the query did not end; " + what);
  FUZZ_CHECK(q.sockets == 0 && q.timers == 0 && q.lookups == 0,
             "left behind: " + std::to_string(q.sockets) + " sockets, " + std::to_string(q.timers) + " timers, " +
                 std::to_string(q.lookups) + " lookups; " + what);

  int time_lines = 0, set_lines = 0;
  std::string difference;
  for (const auto& l : log) {
    if (StartsWith(l, "Time from host using ")) ++time_lines;
    if (StartsWith(l, "System time set to ")) ++set_lines;
    if (StartsWith(l, "The difference is ")) difference = l;
  }
  FUZZ_CHECK(boxes.size() <= 1, "more than one box for one query; " + what);
  FUZZ_CHECK(time_lines + set_lines <= 1, "more than one time reported; " + what);
  FUZZ_CHECK(sets.size() == static_cast<size_t>(set_lines), "clock sets and their report differ; " + what);
  if (boxes.empty()) {
    FUZZ_CHECK(time_lines + set_lines == 1 && !difference.empty(), "neither a time nor a box; " + what);
  } else {
    FUZZ_CHECK(set_lines == 0, "a box beside a clock that was set; " + what);
  }

  // What the bytes mean. The program waited long only when the server was
  // slow to answer (the simulated clock runs on once nothing happens for a
  // while): then a time-out is a fair report too.
  bool waited = elapsed >= kWatchdogSeconds;
  // Four bytes or more, over either transport: the first four are the time.
  bool four = bytes.size() >= 4;
  uint32_t value = four ? (uint32_t{static_cast<uint8_t>(bytes[0])} << 24) |
                              (uint32_t{static_cast<uint8_t>(bytes[1])} << 16) |
                              (uint32_t{static_cast<uint8_t>(bytes[2])} << 8) | static_cast<uint8_t>(bytes[3])
                        : 0;
  if (reset || waited) return;
  if (!four) {
    FUZZ_CHECK(boxes.size() == 1 && time_lines + set_lines == 0, "no time, yet no box; " + what);
    return;
  }
  // The era of the 32-bit count: below 1970's value it counts from the wrap.
  int64_t server_time = value >= kEpochOffset ? value - kEpochOffset : value + kEpochToWrap;
  int64_t corrected = server_time + correction;
  if (update && corrected >= 315532800) {  // 1980-01-01 in GMT
    FUZZ_CHECK(boxes.empty() && sets.size() == 1 && sets[0] == corrected,
               "the clock was not set to " + std::to_string(corrected) + "; " + what);
    FUZZ_CHECK(difference == "The difference is 0 seconds", "after setting: " + difference);
    return;
  }
  if (update) {
    FUZZ_CHECK(boxes.size() == 1 && sets.empty(), "a time before 1980 was not refused; " + what);
  } else {
    FUZZ_CHECK(boxes.empty(), "a time came, yet a box; " + what);
  }
  FUZZ_CHECK(time_lines == 1, "the time is not reported; " + what);
  // The difference from the clock, at some moment of the query.
  long long shown_difference = std::atoll(difference.c_str() + std::strlen("The difference is "));
  int64_t earliest = q.start - server_time;
  FUZZ_CHECK(shown_difference >= earliest && shown_difference - earliest <= std::max<int64_t>(elapsed, 0),
             "difference " + std::to_string(shown_difference) + ", not " + std::to_string(earliest) + "; " + what);
}

// The first three bytes: the transport and its misbehaviour, whether the
// clock is set, and the correction.
Mode ReadMode(Input& in) {
  uint8_t flags = in.Byte();
  Mode m;
  m.correction = static_cast<int16_t>((in.Byte() << 8) | in.Byte());
  m.tcp = flags & 1;
  m.update = flags & 2;
  m.reset = m.tcp && (flags & 4);
  m.twice = !m.tcp && (flags & 8);
  return m;
}

}  // namespace

void Reply(const uint8_t* data, size_t size) {
  Input in(data, size);
  Mode m = ReadMode(in);
  std::vector<Query> queries(1);
  queries[0].bytes = in.Rest();
  RunQueries(m, queries);
  CheckQuery(m, queries[0], "");
}

void Replies(const uint8_t* data, size_t size) {
  Input in(data, size);
  Mode m = ReadMode(in);
  size_t first = in.Byte();
  std::vector<Query> queries(2);
  std::string rest = in.Rest();
  queries[0].bytes = rest.substr(0, std::min(first, rest.size()));
  queries[1].bytes = rest.substr(std::min(first, rest.size()));
  RunQueries(m, queries);
  // The second query's report depends on its own bytes only, whatever
  // the first one left.
  CheckQuery(m, queries[0], "first query: ");
  CheckQuery(m, queries[1], "second query: ");
}

}  // namespace fuzz
