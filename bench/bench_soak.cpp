// Many whole queries in one process: the program on the headless display and
// the simulated clock, Host > Open through to the report, again and again,
// against an RFC 868 server on loopback (a separate process, so that its
// records weigh nothing here). Per block of queries it prints the wall time
// per query and the process's memory, then whether both stayed flat.
//
//   bench_soak [--queries N] [--block N] [--proto alternate|tcp|udp]
//
// CLOCKWELL_SERVICES must name a services file pointing "time" at the
// server (rfc868d writes one); bench/run-soak.sh sets it all up.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/resources.h"
#include "shell/shell.h"
#include "settings/settings.h"
#include "w16headless.h"
#include "w16test.h"
#include "zotar.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Proto { Alternate, Tcp, Udp };

struct Options {
  long queries = 10000;
  long block = 1000;
  Proto proto = Proto::Alternate;
};

struct Block {
  double tcp_us = 0, udp_us = 0;  // medians; 0 when the block had none
  double p90_us = 0, max_us = 0;
  long rss_kib = 0;
  size_t heap_bytes = 0, heap_blocks = 0, timers = 0;
  int fds = 0, threads = 0;
  bool SameAs(const Block& o) const {
    return heap_bytes == o.heap_bytes && heap_blocks == o.heap_blocks && timers == o.timers && fds == o.fds &&
           threads == o.threads;
  }
};

long RssKib() {
  long size = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::string Us(double us) {
  if (us <= 0) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", us);
  return buf;
}

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n - 3;  // ".", ".." and the directory's own
}

int Threads() {
  int n = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "Threads: %d", &n) == 1) break;
    std::fclose(f);
  }
  return n;
}

double Quantile(std::vector<double>& v, double q) {
  auto at = v.begin() + static_cast<long>(q * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), at, v.end());
  return *at;
}

// The run: one query after another, each queued by the end of the last, so
// that the script never holds more than the next step.
struct Soak {
  Options options;
  // This block's, in microseconds: each protocol's and all; reused.
  std::vector<double> tcp_times, udp_times, times;
  std::vector<Block> blocks;
  long done = 0;
  long failed = 0;
  std::string first_failure;
  Clock::time_point started;
  bool tcp = true;

  bool UseTcp(long n) const {
    return options.proto == Proto::Tcp || (options.proto == Proto::Alternate && n % 2 == 0);
  }

  void Next() {
    auto& screen = w16headless::Headless();
    if (done == options.queries) {
      screen.Close();
      return;
    }
    screen.Then([this] {
      tcp = UseTcp(done);
      AppSettings.UseTCP = tcp ? 1 : 0;
      started = Clock::now();
    });
    screen.Menu(IDM_OPEN);
    screen.Until([] { return QueryBusy == 0; });
    screen.Then([this] { Finished(); });
  }

  void Finished() {
    double us = std::chrono::duration<double, std::micro>(Clock::now() - started).count();
    times.push_back(us);
    (tcp ? tcp_times : udp_times).push_back(us);
    Check();
    // The display's records of what a person saw are the test's memory, not
    // the program's.
    w16headless::Headless().ForgetRecords();
    ++done;
    if (done % options.block == 0) EndBlock();
    Next();
  }

  // The report must be the last line of the log, and no box may have come.
  void Check() {
    auto& screen = w16headless::Headless();
    auto rows = screen.Rows();
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    bool ok = !rows.empty() && rows.back().rfind("The difference is ", 0) == 0 && screen.Boxes().empty();
    if (!ok && failed++ == 0) {
      first_failure = "query " + std::to_string(done + 1) + ": ";
      first_failure += screen.Boxes().empty() ? (rows.empty() ? "empty log" : rows.back()) : screen.Boxes().back().text;
    }
  }

  void EndBlock() {
    Block b;
    if (!tcp_times.empty()) b.tcp_us = Quantile(tcp_times, 0.5);
    if (!udp_times.empty()) b.udp_us = Quantile(udp_times, 0.5);
    b.p90_us = Quantile(times, 0.9);
    b.max_us = *std::max_element(times.begin(), times.end());
    b.rss_kib = RssKib();
    b.heap_bytes = w16test::HeapBytesUsed();
    b.heap_blocks = w16test::HeapBlocks();
    b.timers = w16test::TimerCount();
    b.fds = OpenDescriptors();
    b.threads = Threads();
    blocks.push_back(b);
    std::printf("| %6ld | %s | %s | %.0f | %.0f | %ld | %zu / %zu | %zu | %d | %d |\n", done, Us(b.tcp_us).c_str(),
                Us(b.udp_us).c_str(), b.p90_us, b.max_us, b.rss_kib, b.heap_bytes, b.heap_blocks, b.timers, b.fds,
                b.threads);
    std::fflush(stdout);
    times.clear();
    tcp_times.clear();
    udp_times.clear();
  }
};

bool ParseArgs(int argc, char** argv, Options* o) {
  // Every option takes a value: the words go in pairs.
  for (int i = 1; i < argc; i += 2) {
    std::string a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--queries" && value) {
      o->queries = std::atol(value);
    } else if (a == "--block" && value) {
      o->block = std::atol(value);
    } else if (a == "--proto" && value) {
      std::string p = value;
      if (p == "alternate") o->proto = Proto::Alternate;
      else if (p == "tcp") o->proto = Proto::Tcp;
      else if (p == "udp") o->proto = Proto::Udp;
      else return false;
    } else {
      return false;
    }
  }
  return o->queries > 0 && o->block > 0 && o->queries % o->block == 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArgs(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: bench_soak [--queries N] [--block N (dividing N)] [--proto alternate|tcp|udp]\n");
    return 2;
  }
  if (!std::getenv("CLOCKWELL_SERVICES")) {
    std::fprintf(stderr, "bench_soak: CLOCKWELL_SERVICES must point \"time\" at a server on loopback\n");
    return 2;
  }
  char tmpl[] = "/tmp/clockwell-soak-XXXXXX";
  if (!mkdtemp(tmpl)) {
    std::perror("bench_soak: mkdtemp");
    return 1;
  }
  std::string profile = tmpl;
  setenv("CLOCKWELL_PROFILE_DIR", profile.c_str(), 1);
  setenv("TZ", "GMT0", 1);
  std::ofstream(profile + "/VESKORN.INI") << "[Pellaro]\nTimeServer=127.0.0.1\nUseTCP=1\nUDPTimeout=1\n";

  w16headless::Headless();
  w16test::UseSimulatedClock(1700000000);
  w16::InstallResources(ProgramResources(), ProgramResourceCount());

  Soak soak;
  soak.options = options;
  soak.times.reserve(static_cast<size_t>(options.block));
  soak.tcp_times.reserve(static_cast<size_t>(options.block));
  soak.udp_times.reserve(static_cast<size_t>(options.block));
  soak.blocks.reserve(static_cast<size_t>(options.queries / options.block));
  const char* proto = options.proto == Proto::Tcp ? "TCP" : options.proto == Proto::Udp ? "UDP" : "TCP and UDP alternating";
  std::printf("%ld queries (%s), blocks of %ld; wall time per query in us, RSS in KiB\n\n", options.queries, proto,
              options.block);
  std::printf(
      "| queries | TCP median | UDP median | p90 | max | RSS | local heap bytes / blocks | timers | descriptors | "
      "threads |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  std::fflush(stdout);

  // The row at the start; it also makes the first use of what the rows take
  // (stdio's buffers, the number formatting) before the first block ends.
  std::printf("| %6d | - | - | %.0f | %.0f | %ld | %zu / %zu | %zu | %d | %d |\n", 0, 0.0, 0.0, RssKib(),
              w16test::HeapBytesUsed(), w16test::HeapBlocks(), w16test::TimerCount(), OpenDescriptors(), Threads());
  std::fflush(stdout);
  soak.Next();
  std::string line;
  int code = WinMain(w16::kTaskInstance, 0, line.data(), SW_SHOWNORMAL);
  std::error_code ec;
  std::filesystem::remove_all(profile, ec);

  bool ran = soak.done == options.queries && code == 0 && !w16headless::Headless().Stuck();
  std::printf("\n");
  if (!ran) std::printf("run: ended after %ld queries, exit code %d%s\n", soak.done, code,
                        w16headless::Headless().Stuck() ? ", stuck" : "");
  if (soak.failed) std::printf("failed queries: %ld (first: %s)\n", soak.failed, soak.first_failure.c_str());
  if (soak.blocks.size() < 2) return ran && !soak.failed ? 0 : 1;

  // Flat: each protocol's median in the last block within 1.5x the first
  // block's; the resident size grown by at most 256 KiB after the first
  // block; the local heap, the timers, the open descriptors and the threads
  // the same at every block's end.
  const Block& first = soak.blocks.front();
  const Block& last = soak.blocks.back();
  bool time_flat = true;
  for (auto [name, f, l] : {std::tuple{"TCP", first.tcp_us, last.tcp_us}, std::tuple{"UDP", first.udp_us, last.udp_us}}) {
    if (f <= 0) continue;
    bool ok = l / f <= 1.5;
    time_flat = time_flat && ok;
    std::printf("%s time per query: last block's median %.1f us, first's %.1f us: %.2fx (at most 1.5x): %s\n", name, l,
                f, l / f, ok ? "flat" : "NOT FLAT");
  }
  long rss_growth = last.rss_kib - first.rss_kib;
  bool heap_flat =
      std::all_of(soak.blocks.begin(), soak.blocks.end(), [&](const Block& b) { return b.SameAs(first); });
  bool rss_flat = rss_growth <= 256;
  std::printf("RSS after the first block: %+ld KiB (at most 256 KiB): %s\n", rss_growth,
              rss_flat ? "flat" : "NOT FLAT");
  std::printf("local heap, timers, descriptors and threads at every block's end: %s\n", heap_flat ? "the same" : "NOT THE SAME");
  bool flat = time_flat && rss_flat && heap_flat;
  std::printf("verdict: %s\n", ran && !soak.failed && flat ? "flat" : "NOT FLAT");
  return ran && !soak.failed && flat ? 0 : 1;
}
