/*
 * Holds the text of both selections in one process-wide pair of strings. Offering stores the text
 * and then tells the display; receiving only stores it.
 */
#include "user/clipboard.h"

#include "display/display.h"
#include "w16test.h"

namespace w16 {
namespace {

struct Selections {
  std::string text[2];
};

Selections& TheSelections() {
  static Selections s;
  // Static, so the reset that empties both texts is registered once, at first use.
  static const ResetWithPlatform reset([] { TheSelections() = Selections{}; });
  return s;
}

size_t Index(Selection which) { return which == Selection::Clipboard ? 0 : 1; }

}  // namespace

const std::string& SelectionText(Selection which) { return TheSelections().text[Index(which)]; }

void OfferSelection(Selection which, const std::string& text) {
  TheSelections().text[Index(which)] = text;
  TheDisplay().SelectionOffered(which, text);
}

void ReceiveSelection(Selection which, const std::string& text) { TheSelections().text[Index(which)] = text; }

}  // namespace w16
