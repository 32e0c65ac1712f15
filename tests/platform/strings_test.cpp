// The lstr string functions.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "w16api.h"
#include "w16test.h"

namespace {

// Checks the lstr functions for copying, joining, measuring and comparing, with null pointers and
// tight sizes among the inputs. The platform is reset before and after each test, so no state
// passes between them. Buffers are prefilled with a marker byte where a stray write has to show.
class StringsTest : public ::testing::Test {
 protected:
  void SetUp() override { w16test::ResetPlatform(); }
  void TearDown() override { w16test::ResetPlatform(); }
};

TEST_F(StringsTest, LstrcpynCutsToSizeLessOneAndAlwaysTerminates) {
  struct Case {
    const char* src;
    int size;
    const char* want;
  };
  // The size counts the terminator: 7 holds all of "abcdef", 6 cuts it to "abcde" and 1 leaves
  // only the terminator. Size 100 is more than buf holds, so the copy has to stop at the end of
  // the source.
  const Case cases[] = {
      {"abcdef", 4, "abc"}, {"abcdef", 7, "abcdef"}, {"abcdef", 6, "abcde"}, {"abcdef", 100, "abcdef"},
      {"abcdef", 1, ""},    {"", 5, ""},             {nullptr, 5, ""},
  };
  for (const Case& c : cases) {
    char buf[16];
    std::memset(buf, 'Z', sizeof buf);
    LPSTR r = lstrcpyn(buf, c.src, c.size);
    EXPECT_EQ(r, buf);
    EXPECT_STREQ(buf, c.want) << "size " << c.size;
    // Nothing past the terminator is touched.
    size_t end = std::strlen(c.want) + 1;
    if (end < sizeof buf) {
      EXPECT_EQ(buf[end], 'Z') << "size " << c.size;
    }
  }
}

TEST_F(StringsTest, LstrcpynWithNoRoomWritesNothing) {
  for (int size : {0, -1}) {
    char buf[4] = {'Z', 'Z', 'Z', 'Z'};
    EXPECT_EQ(lstrcpyn(buf, "abc", size), buf);
    // Built with an explicit length because buf has no terminator when nothing is written.
    EXPECT_EQ(std::string(buf, 4), "ZZZZ") << "size " << size;
  }
}

TEST_F(StringsTest, LengthCopyAndConcatenation) {
  EXPECT_EQ(lstrlen("Clockwell"), 9);
  EXPECT_EQ(lstrlen(""), 0);
  EXPECT_EQ(lstrlen(nullptr), 0);

  char buf[32];
  EXPECT_EQ(lstrcpy(buf, "Clockwell"), buf);
  EXPECT_EQ(lstrcat(buf, " - "), buf);
  lstrcat(buf, "host");
  EXPECT_STREQ(buf, "Clockwell - host");

  // Null sources read as empty texts; a null destination is left alone.
  lstrcat(buf, nullptr);
  EXPECT_STREQ(buf, "Clockwell - host");
  lstrcpy(buf, nullptr);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(lstrcpy(nullptr, "x"), nullptr);
  EXPECT_EQ(lstrcat(nullptr, "x"), nullptr);
  EXPECT_EQ(lstrcpyn(nullptr, "x", 4), nullptr);
}

// Reduces a result to -1, 0 or 1, so the table fixes the order of two texts and not the size of
// the number returned.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST_F(StringsTest, ComparisonOrder) {
  struct Case {
    const char* a;
    const char* b;
    int cmp;   // sign of lstrcmp
    int cmpi;  // sign of lstrcmpi
  };
  // For "HOST1" and "host2" case alone would give 1, as it does for "Host" and "host", but the
  // digits differ and so decide: -1.
  const Case cases[] = {
      {"time.host", "time.host", 0, 0},
      {"abc", "abd", -1, -1},
      {"abd", "abc", 1, 1},
      {"ab", "abc", -1, -1},
      {"abc", "ab", 1, 1},
      {"", "", 0, 0},
      {"", "a", -1, -1},
      {"Host", "host", 1, 0},  // lower case first when only case differs
      {"host", "Host", -1, 0},
      {"a", "B", -1, -1},      // dictionary order, not code order
      {"B", "a", 1, 1},
      {"abC", "ABd", -1, -1},  // letters decide before case does
      {"HOST1", "host2", -1, -1},
      {nullptr, "", 0, 0},
      {nullptr, "a", -1, -1},
      {"a", nullptr, 1, 1},
      {"\xC3\xA9", "\xC3\x89", 1, 1},  // bytes above 0x7F are not folded
  };
  for (const Case& c : cases) {
    // A null pointer must not be streamed as text, so the message puts "(null)" in its place.
    EXPECT_EQ(Sign(lstrcmp(c.a, c.b)), c.cmp) << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
    EXPECT_EQ(Sign(lstrcmpi(c.a, c.b)), c.cmpi) << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
  }
}

}  // namespace
