// The FLTK display's dialog arithmetic, which needs no X display: a
// control's text as shown with its mnemonic, where a dialog goes on the
// screen, and an icon resource as pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/fltk/dialog_layout.h"
#include "display/fltk/icon_pixels.h"
#include "w16res.h"
#include "w16test.h"

namespace {

class FltkDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { w16test::ResetPlatform(); }
  void TearDown() override { w16test::ResetPlatform(); }
};

TEST_F(FltkDialogTest, DialogsGoOverTheOwnersClientAreaAndStayOnTheScreen) {
  struct Case {
    const char* what;
    int client_x, client_y, x, y, w, h;
    int want_x, want_y;
  };
  // A 1024 by 768 screen; the Setup dialog is 326 by 251 at 76, 37.
  const Case cases[] = {
      {"from the owner's client corner", 40, 60, 76, 37, 326, 251, 116, 97},
      {"without an owner, from the screen's corner", 0, 0, 76, 37, 326, 251, 76, 37},
      {"pushed back from the right and bottom edges", 900, 700, 76, 37, 326, 251, 1024 - 326, 768 - 251},
      {"an owner off the top left keeps the dialog on the screen", -300, -200, 76, 37, 326, 251, 0, 0},
      {"a dialog larger than the screen shows its top left corner", 40, 60, 76, 37, 1100, 800, 0, 0},
  };
  for (const Case& c : cases) {
    w16::fltk::Rect r = w16::fltk::PlaceDialog(c.client_x, c.client_y, c.x, c.y, c.w, c.h, 1024, 768);
    EXPECT_EQ(r.x, c.want_x) << c.what;
    EXPECT_EQ(r.y, c.want_y) << c.what;
    EXPECT_EQ(r.w, c.w) << c.what;
    EXPECT_EQ(r.h, c.h) << c.what;
  }
}

TEST_F(FltkDialogTest, IconPixelsTakeThePaletteAndLeaveTheRestClear) {
  const ICONCOLOR16 palette[] = {{'k', RGB(0, 0, 0)}, {'Y', RGB(255, 255, 0)}, {'b', RGB(0, 0, 128)}};
  // A short row ends early; '?' is no key of the palette.
  const char* const rows[] = {"kY b", "Y?", "bbbb"};
  const ICONRES16 icon{4, 3, palette, 3, rows};
  std::vector<unsigned char> px = w16::fltk::IconPixels(icon);
  ASSERT_EQ(px.size(), 4u * 3u * 4u);
  auto at = [&](int x, int y) {
    const unsigned char* p = &px[static_cast<size_t>((y * 4 + x) * 4)];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  const std::vector<int> clear{0, 0, 0, 0};
  EXPECT_EQ(at(0, 0), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(at(1, 0), (std::vector<int>{255, 255, 0, 255}));
  EXPECT_EQ(at(2, 0), clear) << "a blank";
  EXPECT_EQ(at(3, 0), (std::vector<int>{0, 0, 128, 255}));
  EXPECT_EQ(at(0, 1), (std::vector<int>{255, 255, 0, 255}));
  EXPECT_EQ(at(1, 1), clear) << "a key the palette lacks";
  EXPECT_EQ(at(2, 1), clear) << "past the end of a short row";
  EXPECT_EQ(at(3, 1), clear);
  EXPECT_EQ(at(3, 2), (std::vector<int>{0, 0, 128, 255}));

  const ICONRES16 empty{0, 0, palette, 3, nullptr};
  EXPECT_TRUE(w16::fltk::IconPixels(empty).empty());
}

}  // namespace
