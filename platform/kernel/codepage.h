// The program's 8-bit text is in the ANSI code page (Windows-1252: Latin-1
// with printable characters in 0x80..0x9F). The displays speak UTF-8.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace w16 {

std::string Utf8FromAnsi(const char* text, size_t count);
// The byte that stands for a character in the code page; false when the
// code page has none (a control character has none either).
bool AnsiFromCodePoint(uint32_t cp, unsigned char* out);
// The next character of UTF-8 text at `*at`, which moves past it. A byte
// that starts no valid sequence stands for itself, so 8-bit text passes.
uint32_t NextCodePoint(const std::string& text, size_t* at);

// Letter case folded in ASCII only: a byte above 0x7F may be part of a UTF-8
// sequence, and what it folds to would depend on the locale.
inline char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether two names are the same but for ASCII letter case.
inline bool SameFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

}  // namespace w16
