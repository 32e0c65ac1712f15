// A caption in the encodings of WM_NAME, which needs no toolkit: Latin-1 as
// STRING when the text holds nothing else, else compound text, whose
// characters outside Latin-1 go in UTF-8 segments. Made here rather than by
// Xlib, whose converters load the locale's tables before the first paint.
#pragma once

#include <string>

#include "kernel/codepage.h"

namespace w16::fltk {

struct LegacyText {
  std::string bytes;
  bool compound = false;  // COMPOUND_TEXT, else STRING
};

inline LegacyText LegacyTextOf(const std::string& utf8) {
  LegacyText out;
  std::string latin, compound;
  bool in_utf8 = false;
  for (size_t at = 0; at < utf8.size();) {
    size_t from = at;
    uint32_t cp = NextCodePoint(utf8, &at);
    if (cp <= 0xFF) {
      if (in_utf8) compound += "\x1b%@";  // back to the initial Latin-1
      in_utf8 = false;
      latin += static_cast<char>(cp);
      compound += static_cast<char>(cp);
    } else {
      if (!in_utf8) compound += "\x1b%G";
      in_utf8 = true;
      out.compound = true;
      compound.append(utf8, from, at - from);
    }
  }
  if (in_utf8) compound += "\x1b%@";
  out.bytes = out.compound ? compound : latin;
  return out;
}

}  // namespace w16::fltk
