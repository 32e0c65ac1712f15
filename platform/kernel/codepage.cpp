/*
 * Converts between single ANSI bytes and Unicode code points, and between code points and UTF-8.
 * Bytes outside 0x80..0x9F equal their code points; that range goes through one table, read by
 * index in one direction and searched in the other.
 */
#include "kernel/codepage.h"

namespace w16 {
namespace {

// The characters of 0x80..0x9F; 0 where the code page has none.
constexpr uint32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are enough, since the table and Latin-1 stay below 0x10000. 0x20AC becomes E2 82 AC.
void PutUtf8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string Utf8FromAnsi(const char* text, size_t count) {
  std::string out;
  if (!text) return out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    uint32_t c = b;
    if (b >= 0x80 && b < 0xA0) c = kHigh[b - 0x80] ? kHigh[b - 0x80] : '?';
    PutUtf8(c, out);
  }
  return out;
}

// `*out` is left alone on false. Code points 0x80..0x9F fail, as those bytes stand for other
// characters.
bool AnsiFromCodePoint(uint32_t cp, unsigned char* out) {
  if (cp < 0x20 || cp == 0x7F) return false;
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    *out = static_cast<unsigned char>(cp);
    return true;
  }
  for (unsigned i = 0; i < 32; ++i)
    if (kHigh[i] && kHigh[i] == cp) {
      *out = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  return false;
}

// `*at` must be below the text's size.
uint32_t NextCodePoint(const std::string& text, size_t* at) {
  size_t i = *at;
  unsigned char b = static_cast<unsigned char>(text[i]);
  *at = i + 1;
  size_t extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
  // A sequence cut off by the end yields its first byte alone, and `*at` has moved by one.
  if (extra == 0 || i + extra >= text.size()) return b;
  // Keeps the lead byte's payload: for E2 82 AC the mask is 0x0F, and c goes 2, 0x82, 0x20AC.
  uint32_t c = b & (0x3Fu >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    unsigned char n = static_cast<unsigned char>(text[i + k]);
    if ((n & 0xC0) != 0x80) return b;
    c = (c << 6) | (n & 0x3F);
  }
  *at = i + extra + 1;
  return c;
}

}  // namespace w16
