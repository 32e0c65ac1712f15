// The '&' marks of a label as every user of them reads them: the dialog
// manager's and the menus' keys, and the text the displays draw.
#include <gtest/gtest.h>

#include "user/mnemonic.h"

namespace {

TEST(MnemonicTest, LabelsLoseTheirMarksAndUnderlineTheirKey) {
  struct Case {
    const char* text;
    const char* shown;
    int underline;
    char key;
  };
  const Case cases[] = {
      {"&File", "File", 0, 'F'},
      {"H&ost", "Host", 1, 'o'},
      {"&&x", "&x", -1, 0},                                      // a literal '&' is no key
      {"ab&", "ab", -1, 0},                                      // a '&' with nothing after shows nothing
      {"a&b&c", "abc", 1, 'b'},                                  // only the first letter is the key
      {"&&&Next", "&Next", 1, 'N'},                              // the literal first, then the letter
      {"Save && &quit", "Save & quit", 7, 'q'},
      {"Use &TCP protocol connection", "Use TCP protocol connection", 4, 'T'},
      {"&Modify your system's date && time", "Modify your system's date & time", 0, 'M'},
      {"&1 alpha", "1 alpha", 0, '1'},
      {"&&", "&", -1, 0},
      {"&", "", -1, 0},
      {"OK", "OK", -1, 0},
      {"", "", -1, 0},
  };
  for (const Case& c : cases) {
    w16::ShownLabel l = w16::ShowLabel(c.text);
    EXPECT_EQ(l.text, c.shown) << c.text;
    EXPECT_EQ(l.underline, c.underline) << c.text;
    EXPECT_EQ(w16::MnemonicKey(c.text), c.key) << c.text;
  }
}

}  // namespace
