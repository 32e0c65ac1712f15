// Every saved input of every fuzz target, run through the target's checks
// as a regular test: the seed corpus (fuzz/corpus/<name>/) and each input
// that ever broke a target (fuzz/regressions/<name>/).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "case_name.h"
#include "fuzz/targets.h"

namespace {

struct Target {
  const char* name;
  void (*body)(const uint8_t*, size_t);
  // True for targets that need a network namespace; where none can be had, their tests are skipped
  // instead of failing.
  bool network;
};

const Target kTargets[] = {
    {"profile", fuzz::Profile, false},   {"services", fuzz::Services, false}, {"hosts", fuzz::Hosts, true},
    {"addresses", fuzz::Addresses, true},
    {"inet_addr", fuzz::InetAddr, false}, {"tz", fuzz::Tz, false},             {"wsprintf", fuzz::Wsprintf, false},
    {"reply", fuzz::Reply, true},         {"replies", fuzz::Replies, true},    {"ntp", fuzz::NtpReply, false},
};

PRINT_CASE_AS_NAME(Target)

[[noreturn]] void Throw(const std::string& what) { throw std::runtime_error(what); }

// A directory that does not exist sets the error code and yields an empty range, so a target
// without regressions is no error. Sorting makes the order of runs independent of the file system.
std::vector<std::filesystem::path> Inputs(const std::string& name) {
  std::vector<std::filesystem::path> files;
  for (const char* kind : {"corpus", "regressions"}) {
    std::filesystem::path dir = std::filesystem::path(CLOCKWELL_FUZZ_DIR) / kind / name;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      if (e.is_regular_file()) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class ReplayTest : public ::testing::TestWithParam<Target> {};

TEST_P(ReplayTest, EverySavedInputKeepsTheProperties) {
  const Target& t = GetParam();
  std::string why;
  // Has to precede the first input: the reply targets refuse to start their server outside an
  // isolated network. A namespace once entered is kept, so later calls in the same process do not
  // enter another.
  bool isolated = fuzz::Isolate(t.network, &why);
  if (t.network && !isolated) GTEST_SKIP() << "no network namespace of our own: " << why;
  // Without a handler a broken property aborts the process. Throwing instead unwinds out of the
  // target into the catch below, so one bad input is reported with its path and the remaining ones
  // still run.
  fuzz::SetBrokenHandler(Throw);
  auto files = Inputs(t.name);
  // An empty list would let the loop pass without checking anything.
  ASSERT_FALSE(files.empty()) << "no seed corpus for " << t.name;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
      t.body(bytes.data(), bytes.size());
    } catch (const std::exception& e) {
      ADD_FAILURE() << path.string() << ": " << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, ReplayTest, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
