// Text between the program's code page and the displays' UTF-8: typed and
// pasted characters, and what a display draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/codepage.h"

namespace {

// Checks both directions between UTF-8 and code page 1252, one character at a time. Decode
// collects the code points of a whole string; NextCodePoint advances the position itself, so each
// call must consume at least one byte or the loop would not end. The tests cover decoding alone,
// then the mapping to bytes, then a round trip through both.
std::vector<uint32_t> Decode(const std::string& text) {
  std::vector<uint32_t> out;
  for (size_t at = 0; at < text.size();) out.push_back(w16::NextCodePoint(text, &at));
  return out;
}

TEST(CodePageTest, Utf8DecodesAndStrayBytesStandForThemselves) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<uint32_t> chars;
  };
  // Malformed input yields one character per byte: E2 82 without its third byte gives two. C0 AF
  // would be an overlong slash, so it must not decode to one.
  const Case cases[] = {
      {"ascii", "ab", {'a', 'b'}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"three bytes", "\xE2\x82\xAC", {0x20AC}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"a latin-1 byte alone", "a\xE9" "b", {'a', 0xE9, 'b'}},
      {"a sequence cut short at the end", "\xE2\x82", {0xE2, 0x82}},
      {"a lead byte before ascii", "\xC3" "A", {0xC3, 'A'}},
      {"an overlong lead is no lead", "\xC0\xAF", {0xC0, 0xAF}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.text), c.chars) << c.name;
}

// From 0x80 to 0x9F, byte and code point differ: the euro sign 0x20AC is byte 0x80, while code
// point 0x85 is a control character and is not held.
TEST(CodePageTest, CharactersTheCodePageHoldsAndLacks) {
  struct Case {
    uint32_t cp;
    bool held;
    unsigned char byte;
  };
  const Case cases[] = {
      {'A', true, 'A'},    {0xE9, true, 0xE9},   {0xFF, true, 0xFF},   {0x20AC, true, 0x80},
      {0x2122, true, 0x99}, {0x0178, true, 0x9F}, {0x4E2D, false, 0},   {0x1F600, false, 0},
      {0x85, false, 0},    {'\n', false, 0},     {0x7F, false, 0},     {0x100, false, 0},
  };
  for (const Case& c : cases) {
    unsigned char b = 0;
    EXPECT_EQ(w16::AnsiFromCodePoint(c.cp, &b), c.held) << std::hex << c.cp;
    if (c.held) {
      EXPECT_EQ(b, c.byte) << std::hex << c.cp;
    }
  }
}

TEST(CodePageTest, EveryByteDrawnComesBackAsItself) {
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F) continue;
    char c = static_cast<char>(b);
    std::string u = w16::Utf8FromAnsi(&c, 1);
    size_t at = 0;
    uint32_t cp = w16::NextCodePoint(u, &at);
    unsigned char back = 0;
    bool held = w16::AnsiFromCodePoint(cp, &back);
    // The five bytes 1252 leaves empty draw as '?'.
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
      EXPECT_EQ(u, "?") << b;
      continue;
    }
    EXPECT_TRUE(held) << b;
    EXPECT_EQ(back, b) << b;
    // The whole string must be used up, which shows that one byte became exactly one character.
    EXPECT_EQ(at, u.size()) << b;
  }
}

}  // namespace
