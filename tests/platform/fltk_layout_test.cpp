// The FLTK display's arithmetic, which needs no X display: where the parts
// of the scroll bar lie and what a press or a drag means, and how the menu
// model is laid out along the bar and down a popup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/fltk/caption_text.h"
#include "display/fltk/dialog_layout.h"
#include "display/fltk/help_text.h"
#include "display/fltk/menu_layout.h"
#include "display/fltk/scroll_geometry.h"
#include "kernel/resources.h"
#include "w16api.h"
#include "w16res.h"
#include "w16test.h"

namespace {

using w16::fltk::ScrollGeometry;
using w16::fltk::ScrollPart;

// The log window's bar: 150 pixels below the menu, 17 wide, 30 lines in 10
// rows.
ScrollGeometry LogBar(int pos) { return ScrollGeometry{150, 17, 0, 20, pos}; }

TEST(ScrollGeometryTest, PartsAlongTheBar) {
  struct Case {
    ScrollGeometry g;
    int at;
    ScrollPart part;
  };
  const Case cases[] = {
      {LogBar(0), -1, ScrollPart::Nowhere},    {LogBar(0), 0, ScrollPart::LineUp},
      {LogBar(0), 16, ScrollPart::LineUp},     {LogBar(0), 17, ScrollPart::Thumb},
      {LogBar(0), 33, ScrollPart::Thumb},      {LogBar(0), 34, ScrollPart::PageDown},
      {LogBar(0), 132, ScrollPart::PageDown},  {LogBar(0), 133, ScrollPart::LineDown},
      {LogBar(0), 149, ScrollPart::LineDown},  {LogBar(0), 150, ScrollPart::Nowhere},
      {LogBar(10), 66, ScrollPart::PageUp},    {LogBar(10), 67, ScrollPart::Thumb},
      {LogBar(10), 83, ScrollPart::Thumb},     {LogBar(10), 84, ScrollPart::PageDown},
      {LogBar(20), 115, ScrollPart::PageUp},   {LogBar(20), 116, ScrollPart::Thumb},
      {LogBar(20), 132, ScrollPart::Thumb},    {LogBar(20), 133, ScrollPart::LineDown},
      // A log that fits: the range is 0..0 and the bar takes no clicks.
      {ScrollGeometry{150, 17, 0, 0, 0}, 5, ScrollPart::Nowhere},
      {ScrollGeometry{150, 17, 0, 0, 0}, 80, ScrollPart::Nowhere},
      // Too short for a thumb: the arrows, and a trough that takes no clicks.
      {ScrollGeometry{40, 17, 0, 5, 2}, 16, ScrollPart::LineUp},
      {ScrollGeometry{40, 17, 0, 5, 2}, 20, ScrollPart::Nowhere},
      {ScrollGeometry{40, 17, 0, 5, 2}, 23, ScrollPart::LineDown},
      // Too short for two whole arrows: they share the length.
      {ScrollGeometry{30, 17, 0, 5, 2}, 14, ScrollPart::LineUp},
      {ScrollGeometry{30, 17, 0, 5, 2}, 15, ScrollPart::LineDown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<int>(c.g.Hit(c.at)), static_cast<int>(c.part)) << "bar " << c.g.length << " range " << c.g.min << ".." << c.g.max << " pos "
                                     << c.g.pos << " at " << c.at;
}

TEST(ScrollGeometryTest, ThumbPlaceFollowsThePosition) {
  EXPECT_EQ(LogBar(0).ThumbTop(), 17);
  EXPECT_EQ(LogBar(10).ThumbTop(), 67);
  EXPECT_EQ(LogBar(20).ThumbTop(), 116) << "at the end it touches the down arrow";
  EXPECT_EQ(LogBar(25).ThumbTop(), 116) << "a position past the range is drawn at its end";
  EXPECT_EQ(LogBar(-3).ThumbTop(), 17);
  EXPECT_EQ((ScrollGeometry{150, 17, 0, 0, 0}).Thumb(), 0) << "no thumb on a disabled bar";
  EXPECT_EQ((ScrollGeometry{40, 17, 0, 5, 0}).Thumb(), 0) << "no thumb where it does not fit";
  EXPECT_EQ((ScrollGeometry{20, 17, 0, 5, 0}).Arrow(), 10);
}

TEST(ScrollGeometryTest, DraggingTheThumbGivesThePositionUnderIt) {
  // Every position's own thumb place leads back to it, for ranges with more
  // pixels than positions and with fewer, and a reversed one.
  const ScrollGeometry bars[] = {LogBar(0), ScrollGeometry{150, 17, 0, 300, 0}, ScrollGeometry{150, 17, 5, 0, 0},
                                 ScrollGeometry{60, 17, -4, 4, 0}};
  for (const ScrollGeometry& g : bars) {
    int travel = g.Travel();
    for (int p = g.Lo(); p <= g.Hi(); ++p) {
      int back = g.PosForThumbTop(g.ThumbTopFor(p));
      if (travel >= g.Hi() - g.Lo()) EXPECT_EQ(back, p) << "range " << g.min << ".." << g.max;
      else EXPECT_LE(std::abs(back - p), (g.Hi() - g.Lo()) / travel + 1) << "range " << g.min << ".." << g.max;
    }
  }
  ScrollGeometry g = LogBar(0);
  EXPECT_EQ(g.PosForThumbTop(-50), 0) << "above the trough: the start";
  EXPECT_EQ(g.PosForThumbTop(500), 20) << "below it: the end";
  EXPECT_EQ(g.PosForThumbTop(17 + 49), 10);
  EXPECT_EQ(g.PosForThumbTop(17 + 2), 0) << "rounded to the nearest position";
  EXPECT_EQ(g.PosForThumbTop(17 + 3), 1);
}

// ---- menus -------------------------------------------------------------

// Text measured as 6 pixels a shown character.
int SixEach(const std::string& shown) { return 6 * static_cast<int>(shown.size()); }

class MenuLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { w16test::ResetPlatform(); }
  void TearDown() override {
    w16test::ResetPlatform();
    w16::InstallResources(nullptr, 0);
  }

  HMENU Load(const std::vector<MENUITEM16>& items) {
    items_ = items;
    resources_[0] = RESOURCE16{RT16_MENU, "TestMenu", items_.data(), static_cast<int>(items_.size())};
    w16::InstallResources(resources_, 1);
    return LoadMenu(w16::kTaskInstance, "TestMenu");
  }

 private:
  std::vector<MENUITEM16> items_;
  RESOURCE16 resources_[1];
};

TEST_F(MenuLayoutTest, TitlesFollowEachOtherAlongTheBar) {
  HMENU bar = Load({{MF_POPUP, 0, "H&ost"}, {MF_STRING | MF_END, 1, "&Open"}, {MF_POPUP | MF_END, 0, "&Help"},
                    {MF_STRING | MF_END, 4, "&Index"}});
  ASSERT_NE(bar, 0);
  auto titles = w16::fltk::LayOutBar(bar, SixEach);
  ASSERT_EQ(titles.size(), 2u);
  // A 4-pixel margin, then each title's text with 8 pixels either side.
  EXPECT_EQ(titles[0].x, 4);
  EXPECT_EQ(titles[0].w, 24 + 16);
  EXPECT_EQ(titles[1].x, 44);
  EXPECT_EQ(titles[1].w, 24 + 16);
  EXPECT_EQ(w16::fltk::TitleAt(titles, 3), -1);
  EXPECT_EQ(w16::fltk::TitleAt(titles, 4), 0);
  EXPECT_EQ(w16::fltk::TitleAt(titles, 43), 0);
  EXPECT_EQ(w16::fltk::TitleAt(titles, 44), 1);
  EXPECT_EQ(w16::fltk::TitleAt(titles, 84), -1);
  EXPECT_TRUE(w16::fltk::LayOutBar(0, SixEach).empty());
}

// Rows one under the other, a line shorter; every text starts at the same
// place whether its item is checked, grayed, both or neither; accelerators
// stand in a column right of the longest text.
TEST_F(MenuLayoutTest, PopupRowsAndColumns) {
  HMENU bar = Load({{MF_POPUP | MF_END, 0, "H&ost"},
                    {MF_STRING, 1, "&Open"},
                    {MF_STRING, 2, "&Setup..."},
                    {MF_SEPARATOR, 0, nullptr},
                    {MF_STRING | MF_END, 3, "&Close\tAlt+F4"}});
  ASSERT_NE(bar, 0);
  HMENU host = GetSubMenu(bar, 0);
  AppendMenu(host, MF_STRING | MF_CHECKED | MF_GRAYED, 10, "&1 alpha");
  AppendMenu(host, MF_STRING | MF_CHECKED, 11, "&2 beta");
  AppendMenu(host, MF_STRING | MF_GRAYED, 12, "&3 gamma");
  w16::fltk::PopupBox box = w16::fltk::LayOutPopup(host, SixEach);
  ASSERT_EQ(box.items.size(), 7u);
  const int tops[] = {1, 19, 37, 46, 64, 82, 100};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(box.items[i].y, tops[i]) << i;
  EXPECT_TRUE(box.items[2].separator);
  EXPECT_EQ(box.items[2].h, 9);
  EXPECT_EQ(box.h, 100 + 18 + 1);
  EXPECT_EQ(box.items[3].label, "&Close");
  EXPECT_EQ(box.items[3].accel, "Alt+F4");
  EXPECT_TRUE(box.items[4].checked && box.items[4].grayed);
  EXPECT_TRUE(box.items[5].checked && !box.items[5].grayed);
  EXPECT_TRUE(!box.items[6].checked && box.items[6].grayed);
  EXPECT_EQ(box.text_x, 1 + 18) << "one text column, room for the check left of it";
  EXPECT_EQ(box.accel_x, 19 + 6 * 8 + 16) << "right of the longest text, \"Setup...\"";
  EXPECT_EQ(box.w, box.accel_x + 6 * 6 + 18 + 1);
  // Hits: the rows, never the line, nothing outside.
  EXPECT_EQ(w16::fltk::ItemAt(box, 10, 1), 0);
  EXPECT_EQ(w16::fltk::ItemAt(box, 10, 36), 1);
  EXPECT_EQ(w16::fltk::ItemAt(box, 10, 40), -1);
  EXPECT_EQ(w16::fltk::ItemAt(box, 10, 46), 3);
  EXPECT_EQ(w16::fltk::ItemAt(box, 10, box.h - 2), 6);
  EXPECT_EQ(w16::fltk::ItemAt(box, 10, box.h), -1);
  EXPECT_EQ(w16::fltk::ItemAt(box, box.w, 10), -1);
}

// The viewer breaks lines where the font changes: punctuation touching a
// code word goes inside its element, so it never stands alone on a line.
TEST(HelpTextTest, PunctuationStaysWithItsCodeWord) {
  struct Case {
    const char* html;
    const char* want;
  };
  const Case cases[] = {
      {"first (<tt>There is</tt>): OK", "first <tt>(There is):</tt> OK"},
      {"(<tt>/etc/services</tt>, lines", "<tt>(/etc/services,</tt> lines"},
      {"set (<tt>The time.</tt>).</p>", "set <tt>(The time.).</tt></p>"},
      {"<p>(<code>x</code>)</p>", "<p><code>(x)</code></p>"},
      {"a <tt>word</tt> and more", "a <tt>word</tt> and more"},
      {"f(<tt>x</tt>) stays", "f(<tt>x)</tt> stays"},
      {"(see <a href=\"#e\">Errors</a>).", "(see <a href=\"#e\">Errors</a>)."},
  };
  for (const Case& c : cases) EXPECT_EQ(w16::fltk::KeepPunctuationWithCode(c.html), c.want) << c.html;
}

// 96 dpi stays pixel for pixel; higher resolutions scale by quarter steps.
TEST(ScreenScaleTest, ResolutionsRoundToTheUsualSteps) {
  struct Case {
    double dpi;
    double scale;
  };
  const Case cases[] = {{0, 1},    {72, 1},    {96, 1},   {100, 1},  {110, 1.25}, {120, 1.25},
                        {144, 1.5}, {168, 1.75}, {192, 2}, {200, 2},  {288, 3},   {1e9, 1}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(w16::fltk::ScaleOfDpi(c.dpi), c.scale) << c.dpi;
  EXPECT_EQ(w16::fltk::ScaledPx(17, 1.0), 17);
  EXPECT_EQ(w16::fltk::ScaledPx(17, 1.25), 21);
  EXPECT_EQ(w16::fltk::ScaledPx(12, 2.0), 24);
}

// WM_NAME for the window managers that read no UTF-8: Latin-1 where that
// holds the caption, compound text with UTF-8 segments where it does not.
TEST(CaptionTextTest, LatinOneOrCompoundText) {
  struct Case {
    const char* utf8;
    const char* bytes;
    bool compound;
  };
  const Case cases[] = {
      {"Clockwell", "Clockwell", false},
      {"Clockwell - h\xc3\xa9llo", "Clockwell - h\xe9llo", false},
      {"h\xc3\xa9llo-\xe2\x82\xac", "h\xe9llo-\x1b%G\xe2\x82\xac\x1b%@", true},
      {"\xe2\x82\xac\xc5\x92 x", "\x1b%G\xe2\x82\xac\xc5\x92\x1b%@ x", true},
  };
  for (const Case& c : cases) {
    w16::fltk::LegacyText t = w16::fltk::LegacyTextOf(c.utf8);
    EXPECT_EQ(t.bytes, c.bytes) << c.utf8;
    EXPECT_EQ(t.compound, c.compound) << c.utf8;
  }
}

}  // namespace
