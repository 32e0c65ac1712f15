// wsprintf and wvsprintf: conversions, argument widths and the output cap.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "w16api.h"
#include "w16test.h"

namespace {

class WsprintfTest : public ::testing::Test {
 protected:
  void SetUp() override { w16test::ResetPlatform(); }
  void TearDown() override { w16test::ResetPlatform(); }
};

// The way the program's log output calls the engine: through a va_list.
int ViaVaList(LPSTR out, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintf(out, format, args);
  va_end(args);
  return n;
}

struct Formatted {
  std::string text;
  int returned;
  bool same_both_ways;
};

// Formats with both entries; the count returned must be the text's length.
template <typename... Args>
Formatted Format(const char* format, Args... args) {
  char direct[1100];
  char through_list[1100];
  int n = wsprintf(direct, format, args...);
  int m = ViaVaList(through_list, format, args...);
  return {direct, n, n == m && std::strcmp(direct, through_list) == 0};
}

TEST_F(WsprintfTest, Conversions) {
  const int32_t big = 1234567;
  struct Case {
    Formatted got;
    const char* want;
  };
  const std::vector<Case> cases = {
      // Texts.
      {Format("%s", "time.host"), "time.host"},
      {Format("[%s]", "10.0.0.1"), "[10.0.0.1]"},
      {Format("%s", static_cast<const char*>(nullptr)), "(null)"},
      {Format("%.2s|", "abc"), "ab|"},
      {Format("%5.2s|", "abc"), "   ab|"},
      {Format("%-6s|", "ab"), "ab    |"},
      {Format("%2s|", "abcd"), "abcd|"},  // a width never cuts
      {Format("%05s|", "ab"), "   ab|"},  // texts pad with blanks
      // Signed 16-bit without the size prefix.
      {Format("%d", 42), "42"},
      {Format("%d", -5), "-5"},
      {Format("%i", -32768), "-32768"},
      {Format("%d", 40000), "-25536"},
      {Format("%d", 0x12345), "9029"},  // only the low 16 bits count
      {Format("%hd", -1), "-1"},
      // Unsigned 16-bit.
      {Format("%u", 65535), "65535"},
      {Format("%u", -1), "65535"},
      {Format("%u", 70000), "4464"},
      // 32-bit with l.
      {Format("%ld", big), "1234567"},
      {Format("%ld", static_cast<int32_t>(-3600)), "-3600"},
      {Format("%li", INT32_MIN), "-2147483648"},
      {Format("%lu", static_cast<int32_t>(-1)), "4294967295"},
      {Format("%lu", static_cast<int32_t>(3000000000u)), "3000000000"},
      // Hexadecimal.
      {Format("%x", 0xBEEF), "beef"},
      {Format("%X", 0xBEEF), "BEEF"},
      {Format("%x", -1), "ffff"},
      {Format("%lx", static_cast<int32_t>(0xDEADBEEF)), "deadbeef"},
      {Format("%lX", static_cast<int32_t>(0xDEADBEEF)), "DEADBEEF"},
      {Format("%#x", 255), "0xff"},
      {Format("%#X", 255), "0XFF"},
      {Format("%#x", 0), "0x0"},
      {Format("%#06x", 10), "0x000a"},
      // Characters.
      {Format("%c", 'A'), "A"},
      {Format("%3c|", 'A'), "  A|"},
      {Format("%-3c|", 'A'), "A  |"},
      // Width, flags, precision on numbers.
      {Format("%5d|", 42), "   42|"},
      {Format("%-5d|", 42), "42   |"},
      {Format("%05d", 42), "00042"},
      {Format("%05d", -42), "-0042"},
      {Format("%-05d|", 42), "42   |"},  // '-' wins over '0'
      {Format("%.3d", 7), "007"},
      {Format("%.3d", -7), "-007"},
      {Format("%6.3d|", 7), "   007|"},
      {Format("%.0d", 0), "0"},  // a precision of 0 still shows one digit
      {Format("%2d", 12345), "12345"},
      // The forms the program uses.
      {Format("%0ld", big), "1234567"},
      {Format("%0ld", static_cast<int32_t>(-3600)), "-3600"},
      {Format("%0ld", static_cast<int32_t>(0)), "0"},
      {Format("%1d", 3), "3"},
      {Format("%1d", 12), "12"},
      {Format("&%1d ", 5), "&5 "},
      {Format("Windows Sockets error %d", 10061), "Windows Sockets error 10061"},
      {Format("Huh... Expected a FD_CONNECT (%d)", 3), "Huh... Expected a FD_CONNECT (3)"},
      {Format("The difference is %0ld seconds", static_cast<int32_t>(-86400)), "The difference is -86400 seconds"},
      // Several arguments of mixed widths keep their order.
      {Format("%s/%d/%ld/%c/%u", "a", -1, static_cast<int32_t>(70000), 'z', 7), "a/-1/70000/z/7"},
      // Percent signs and unknown conversions.
      {Format("100%%"), "100%"},
      {Format("%q"), "q"},
      {Format("%5q"), "q"},
      {Format("%f|"), "f|"},
      {Format("abc%"), "abc"},
      {Format(""), ""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(c.got.text, c.want) << "case " << i;
    EXPECT_EQ(c.got.returned, static_cast<int>(c.got.text.size())) << "case " << i;
    EXPECT_TRUE(c.got.same_both_ways) << "case " << i;
  }
}

// The output stops at 1023 characters and its terminator, however it grows,
// and nothing past those 1024 bytes is written.
TEST_F(WsprintfTest, OutputIsCappedAt1024WithTerminator) {
  const std::string long_text(2000, 'h');
  const std::string long_format = std::string(1500, 'f') + "%d";
  struct Case {
    const char* name;
    std::string format;
    const char* arg;
    char first;
  };
  const Case cases[] = {
      {"long argument", "%s", long_text.c_str(), 'h'},
      {"wide field", "%2000s", "x", ' '},
      {"wide precision", "%.2000s", long_text.c_str(), 'h'},
      // Found by fuzz_wsprintf: the text was counted only up to the cap, so
      // a field narrower than the text but wider than the cap was padded.
      {"text wider than a field past the cap", "%1040s", long_text.c_str(), 'h'},
      {"long format text", long_format, nullptr, 'f'},
      {"exactly full", std::string(1023, 'e'), nullptr, 'e'},
  };
  for (const Case& c : cases) {
    char buf[1100];
    std::memset(buf, 'Z', sizeof buf);
    int n = c.arg ? wsprintf(buf, c.format.c_str(), c.arg) : wsprintf(buf, c.format.c_str(), 7);
    EXPECT_EQ(n, 1023) << c.name;
    EXPECT_EQ(buf[1023], '\0') << c.name;
    EXPECT_EQ(std::strlen(buf), 1023u) << c.name;
    EXPECT_EQ(buf[0], c.first) << c.name;
    EXPECT_EQ(buf[1024], 'Z') << c.name;
  }
}

// Found by fuzz_wsprintf: a width or precision stopped being read once past
// the cap, so "%12290s" was read as "%1229s" and a long text padded less.
TEST_F(WsprintfTest, WidthAndPrecisionPastTheCapAreReadWhole) {
  const std::string text300(300, 'h');
  const std::string text1250(1250, 'h');
  char buf[1100];
  EXPECT_EQ(wsprintf(buf, "%12290s", text300.c_str()), 1023);
  EXPECT_EQ(std::strspn(buf, " "), 1023u) << "12290 wide: nothing but blanks fits";
  EXPECT_EQ(wsprintf(buf, "%1300.12290s", text1250.c_str()), 1023);
  EXPECT_EQ(std::strspn(buf, " "), 50u) << "the whole text in a field of 1300";
}

TEST_F(WsprintfTest, NullFormatGivesEmptyText) {
  char buf[8] = "xxxxxxx";
  EXPECT_EQ(wsprintf(buf, nullptr), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(wsprintf(nullptr, "%d", 1), 0);
}

}  // namespace
