// The lookups read their files a piece at a time: every line must come as
// it would from the whole text, wherever the pieces happen to end.
#include "winsock/textfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using w16::sock::ForEachFileLine;
using w16::sock::ForEachLine;
using w16::sock::kMaxFileBytes;
using w16::sock::kMaxLineBytes;
using Lines = std::vector<std::vector<std::string>>;

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/textfile_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string Write(const std::string& text) {
    std::string path = dir_ + "/file";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
  }

  // The words of every line, the first `stop_after` only when it is given.
  static Lines FromText(const std::string& text, size_t stop_after = SIZE_MAX) {
    Lines got;
    ForEachLine(text.substr(0, kMaxFileBytes), [&](const std::vector<std::string>& w) {
      got.push_back(w);
      return got.size() == stop_after;
    });
    return got;
  }
  Lines FromFile(const std::string& text, size_t stop_after = SIZE_MAX) {
    Lines got;
    EXPECT_TRUE(ForEachFileLine(Write(text), [&](const std::vector<std::string>& w) {
      got.push_back(w);
      return got.size() == stop_after;
    }));
    return got;
  }

  std::string dir_;
};

std::string Long(size_t n, char c) { return std::string(n, c); }

TEST_F(TextFileTest, PiecesGiveTheLinesOfTheWholeText) {
  // Lines that end, start or run across where a piece of a few KB ends.
  std::vector<std::pair<std::string, std::string>> cases;
  for (size_t pad : {4090u, 4094u, 4095u, 4096u, 4097u, 5119u, 5120u, 5121u, 8191u, 8192u, 8193u}) {
    cases.push_back({"padding " + std::to_string(pad),
                     "# " + Long(pad - 3, 'p') + "\ntime 37/tcp timserver\ntime 37/udp\n"});
    cases.push_back({"longest line after " + std::to_string(pad),
                     Long(pad, '\n') + "a " + Long(kMaxLineBytes - 2, 'b') + "\nnext 1\n"});
    cases.push_back({"too long a line after " + std::to_string(pad),
                     Long(pad, '\n') + "a " + Long(kMaxLineBytes - 1, 'b') + "\nnext 1\n"});
  }
  cases.push_back({"no newline at the end", "one 1\ntwo 2"});
  cases.push_back({"too long a last line", "one 1\n" + Long(kMaxLineBytes + 1, 'x')});
  for (size_t n = 4000; n < 13000; n += 700)
    cases.push_back({"too long a last line over pieces, " + std::to_string(n), "one 1\n" + Long(n, 'x')});
  cases.push_back({"a line many pieces long", "one 1\n" + Long(20000, 'y') + " z\ntwo 2\n"});
  cases.push_back({"comments, blanks, NUL", std::string("a b # c\n\t\r\n  # only\nd\0e f\r\n", 27)});
  cases.push_back({"empty", ""});
  // Over the limit: only the first kMaxFileBytes count, and the line the
  // limit cuts ends there.
  std::string big;
  while (big.size() < kMaxFileBytes - 10) big += "host" + std::to_string(big.size()) + " 1\n";
  cases.push_back({"cut by the limit", big + "cut-here 123456789\nafter 1\n"});

  std::mt19937 rng(26);
  for (int r = 0; r < 20; ++r) {
    std::string text;
    while (text.size() < 30000) {
      size_t len = std::uniform_int_distribution<size_t>(0, rng() % 4 ? 80 : 2 * kMaxLineBytes)(rng);
      for (size_t i = 0; i < len; ++i) text += "ab \t#\0"[rng() % 6];
      text += '\n';
    }
    cases.push_back({"random " + std::to_string(r), text});
  }

  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const Lines whole = FromText(text);
    EXPECT_EQ(FromFile(text), whole);
    // A lookup that stops reads no further and has seen the same lines.
    if (whole.size() > 1) EXPECT_EQ(FromFile(text, 2), Lines(whole.begin(), whole.begin() + 2));
  }
}

TEST_F(TextFileTest, OnlyRegularFilesAreRead) {
  auto any = [](const std::vector<std::string>&) { return false; };
  EXPECT_FALSE(ForEachFileLine(dir_ + "/missing", any));
  EXPECT_FALSE(ForEachFileLine(dir_, any));
  EXPECT_FALSE(ForEachFileLine("/dev/zero", any));
  EXPECT_TRUE(ForEachFileLine(Write(""), any));
}

}  // namespace
