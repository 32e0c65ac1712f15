// The '&' marks of a control's or a menu item's text, one rule for dialogs,
// menus and every display: "&&" shows one '&'; '&' before another character
// underlines it, and the first such character is the key the text answers
// to; a '&' at the very end shows nothing.
// Inline, so the display modules use the same rule without importing it.
#pragma once

#include <string>

namespace w16 {

struct ShownLabel {
  std::string text;
  int underline = -1;  // index into text, or -1
};

inline ShownLabel ShowLabel(const std::string& text) {
  ShownLabel out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.text += text[i];
      continue;
    }
    if (i + 1 >= text.size()) break;
    if (text[i + 1] != '&' && out.underline < 0) out.underline = static_cast<int>(out.text.size());
    out.text += text[++i];
  }
  return out;
}

// The key of a text, as written (case kept), or 0 when it has none.
inline char MnemonicKey(const std::string& text) {
  ShownLabel l = ShowLabel(text);
  return l.underline < 0 ? 0 : l.text[static_cast<size_t>(l.underline)];
}

}  // namespace w16
