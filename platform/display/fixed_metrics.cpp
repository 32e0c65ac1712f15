/*
 * Answers font and screen questions from constants, so layout does not depend on installed fonts
 * or the real screen.
 */
#include "display/fixed_metrics.h"

namespace w16 {

TEXTMETRIC FixedFontMetrics(int stock_font) {
  TEXTMETRIC tm{};
  if (stock_font == ANSI_VAR_FONT) {
    // Height is ascent plus descent in both sets: 12 + 3 here, 10 + 3 below.
    tm.tmHeight = 15;
    tm.tmAscent = 12;
    tm.tmDescent = 3;
    tm.tmAveCharWidth = 7;
    tm.tmMaxCharWidth = 14;
  } else {
    tm.tmHeight = 13;
    tm.tmAscent = 10;
    tm.tmDescent = 3;
    tm.tmAveCharWidth = 6;
    tm.tmMaxCharWidth = 12;
  }
  return tm;
}

// Takes the average width for each character, so 10 characters measure 70 in ANSI_VAR_FONT,
// whatever the text.
int FixedTextWidth(int stock_font, int count) { return count * FixedFontMetrics(stock_font).tmAveCharWidth; }

int FixedSystemMetric(int index) {
  switch (index) {
    case SM_CXSCREEN: return 1024;
    case SM_CYSCREEN: return 768;
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER: return 1;
    case SM_CYBORDER: return 1;
    case SM_CYMENU: return 18;
    default: return 0;
  }
}

}  // namespace w16
