// The FLTK display's arithmetic, which needs no X display: where the parts
// of the scroll bar lie and what a press or a drag means, and how the menu
// model becomes the toolkit's flat list of items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The rows in a short notation: "[Title@pos" opens a popup, "]" ends it,
// "id:label" an item; flags follow: " gray", " check", " line".
std::vector<std::string> Render(const std::vector<w16::fltk::MenuRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) {
    if (r.end) {
      out.push_back("]");
      continue;
    }
    std::string s = r.popup ? "[" + r.label : std::to_string(r.id) + ":" + r.label;
    if (r.bar_pos >= 0) s += "@" + std::to_string(r.bar_pos);
    if (r.inactive) s += " gray";
    if (r.checked) s += " check";
    if (r.divider) s += " line";
    out.push_back(s);
  }
  return out;
}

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

TEST_F(MenuLayoutTest, PopupsItemsAndSeparatorLines) {
  struct Case {
    const char* what;
    std::vector<MENUITEM16> menu;
    void (*change)(HMENU);
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"the program's bar: a line under the item before each separator",
       {{MF_POPUP, 0, "H&ost"},
        {MF_STRING, 1, "&Open"},
        {MF_STRING, 2, "&Setup..."},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING | MF_END, 3, "E&xit"},
        {MF_POPUP | MF_END, 0, "&Help"},
        {MF_STRING, 4, "&Index"},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING | MF_END, 5, "&About..."}},
       nullptr,
       {"[H&ost@0", "1:&Open", "2:&Setup... line", "3:E&xit", "]", "[&Help@1", "4:&Index line", "5:&About...", "]"}},
      {"items appended at run time, grayed and checked",
       {{MF_POPUP | MF_END, 0, "H&ost"}, {MF_STRING | MF_END, 1, "&Open"}},
       [](HMENU bar) {
         HMENU host = GetSubMenu(bar, 0);
         AppendMenu(host, MF_SEPARATOR, 0, nullptr);
         AppendMenu(host, MF_STRING, 10, "&1 alpha");
         AppendMenu(host, MF_STRING, 11, "&2 beta");
         EnableMenuItem(bar, 1, MF_BYCOMMAND | MF_GRAYED);
         CheckMenuItem(host, 11, MF_BYCOMMAND | MF_CHECKED);
       },
       {"[H&ost@0", "1:&Open gray line", "10:&1 alpha", "11:&2 beta check", "]"}},
      {"a separator first has no item to hang under; two in a row make one line; a last one stays",
       {{MF_POPUP | MF_END, 0, "&Edit"},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING, 1, "&Cut"},
        {MF_SEPARATOR, 0, nullptr},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING, 2, "&Paste"},
        {MF_SEPARATOR | MF_END, 0, nullptr}},
       nullptr,
       {"[&Edit@0", "1:&Cut line", "2:&Paste line", "]"}},
      {"a separator after a nested popup draws under its title, not under its last item",
       {{MF_POPUP | MF_END, 0, "&View"},
        {MF_POPUP, 0, "&Zoom"},
        {MF_STRING, 1, "&In"},
        {MF_STRING | MF_END, 2, "&Out"},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING | MF_END, 3, "&Reset"}},
       nullptr,
       {"[&View@0", "[&Zoom line", "1:&In", "2:&Out", "]", "3:&Reset", "]"}},
      {"accelerator text after a tab is not part of the label; a bar item may be a command",
       {{MF_POPUP, 0, "&Window"}, {MF_STRING | MF_END, 1, "&Close\tAlt+F4"}, {MF_STRING | MF_END, 9, "&Now!"}},
       nullptr,
       {"[&Window@0", "1:&Close", "]", "9:&Now!@1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HMENU bar = Load(c.menu);
    ASSERT_NE(bar, 0);
    if (c.change) c.change(bar);
    EXPECT_EQ(Render(w16::fltk::LayOutMenuBar(bar)), c.rows);
  }
}

TEST_F(MenuLayoutTest, NoMenuNoRows) { EXPECT_TRUE(w16::fltk::LayOutMenuBar(0).empty()); }

// A letter typed into an open popup must reach the toolkit in the case of
// the item's own letter.
TEST_F(MenuLayoutTest, TypedLetterTakesTheCaseOfTheItemItChooses) {
  HMENU bar = Load({{MF_POPUP, 0, "H&ost"},
                    {MF_STRING, 1, "&Open"},
                    {MF_STRING, 2, "Save && &quit"},
                    {MF_STRING, 3, "&&Drop"},
                    {MF_POPUP, 0, "&Zoom"},
                    {MF_STRING | MF_END, 4, "&In"},
                    {MF_STRING | MF_END, 5, "E&xit"},
                    {MF_POPUP | MF_END, 0, "&Help"},
                    {MF_STRING | MF_END, 6, "&About..."}});
  ASSERT_NE(bar, 0);
  std::vector<w16::fltk::MenuRow> rows = w16::fltk::LayOutMenuBar(bar);
  struct Case {
    char typed;
    char sent;  // 0: no item answers
  };
  const Case cases[] = {
      {'o', 'O'}, {'O', 'O'}, {'x', 'x'}, {'X', 'x'},  // both cases of an item's letter
      {'Q', 'q'},                                      // the letter after "&&" and '&'
      {'d', 0},                                        // "&&" marks no letter
      {'z', 'Z'}, {'i', 'I'},                          // a nested popup's title and items count
      {'a', 'A'},                                      // so do other popups' items
      {'h', 0},                                        // a title on the bar does not
      {'w', 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(w16::fltk::MnemonicCase(rows, c.typed), c.sent) << "typed '" << c.typed << "'";
}

}  // namespace
