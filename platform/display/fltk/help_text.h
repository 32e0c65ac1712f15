// The help page as the viewer lays it out, which needs no toolkit. The
// viewer may break a line wherever the font changes, so a parenthesis or a
// full stop that touches a code word would be left on a line of its own:
// such punctuation goes inside the code word's element, and breaks with it.
#pragma once

#include <cstring>
#include <string>

namespace w16::fltk {

inline bool OpensAround(char c) { return c == '(' || c == '[' || c == '"'; }
inline bool ClosesAround(char c) { return std::strchr(").,;:!?]\"", c) != nullptr && c != '\0'; }

inline std::string KeepPunctuationWithCode(const std::string& html) {
  static const char* const kOpen[] = {"<tt>", "<code>"};
  static const char* const kClose[] = {"</tt>", "</code>"};
  std::string out;
  out.reserve(html.size());
  for (size_t i = 0; i < html.size();) {
    bool done = false;
    for (const char* tag : kOpen) {
      size_t n = std::strlen(tag);
      if (html.compare(i, n, tag) != 0) continue;
      // "(<tt>": the punctuation just written moves in after the tag.
      size_t k = out.size();
      while (k > 0 && OpensAround(out[k - 1])) --k;
      bool alone = k == 0 || out[k - 1] == ' ' || out[k - 1] == '\n' || out[k - 1] == '>';
      std::string moved = alone ? out.substr(k) : std::string();
      if (alone) out.resize(k);
      out += tag;
      out += moved;
      i += n;
      done = true;
      break;
    }
    if (done) continue;
    for (const char* tag : kClose) {
      size_t n = std::strlen(tag);
      if (html.compare(i, n, tag) != 0) continue;
      // "</tt>).": the punctuation after the tag moves in before it.
      size_t j = i + n;
      while (j < html.size() && ClosesAround(html[j])) ++j;
      out.append(html, i + n, j - i - n);
      out += tag;
      i = j;
      done = true;
      break;
    }
    if (!done) out += html[i++];
  }
  return out;
}

}  // namespace w16::fltk
