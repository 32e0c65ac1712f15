// The menus from the keyboard: Alt, F10, Alt+letter and Alt+Space enter
// menu mode; the arrows, Enter, Esc and letters move in it, as a person
// used to the classic system expects. The whole program runs on the
// headless display, so the model is what the FLTK display draws.
#include <string>
#include <vector>

#include "case_name.h"
#include "harness.h"
#include "shell/shell.h"
#include "user/menu_tracking.h"
#include "zotar.h"

namespace {

using harness::ProgramTest;
using w16headless::MenuModeView;

struct Stroke {
  UINT vk;
  bool alt = false;
};

constexpr Stroke kAlt{VK_MENU};

struct MenuKeysCase {
  const char* name;
  bool host;                    // a host in the settings: Open is enabled
  std::vector<Stroke> strokes;
  MenuModeView mode;            // menu mode after the strokes
  const char* dialog;           // the dialog a chosen command opened, or ""
};
PRINT_CASE_AS_NAME(MenuKeysCase)

MenuModeView Bar(int title) { return {true, false, title, false, -1}; }
MenuModeView Popup(int title, int item) { return {true, false, title, true, item}; }
MenuModeView System(int item) { return {true, true, 0, true, item}; }
const MenuModeView kNone{};

// The Host popup without history: Open 0, Setup 1, line 2, Exit 3. The
// Help popup: Index 0, line 1, About 2.
const MenuKeysCase kCases[] = {
    {"alt_selects_the_first_title", true, {kAlt}, Bar(0), ""},
    {"f10_selects_the_first_title", true, {{VK_F10}}, Bar(0), ""},
    {"right_moves_to_help", true, {kAlt, {VK_RIGHT}}, Bar(1), ""},
    {"right_wraps_to_host", true, {kAlt, {VK_RIGHT}, {VK_RIGHT}}, Bar(0), ""},
    {"left_wraps_to_help", true, {kAlt, {VK_LEFT}}, Bar(1), ""},
    {"second_alt_leaves", true, {kAlt, kAlt}, kNone, ""},
    {"second_f10_leaves", true, {{VK_F10}, {VK_F10}}, kNone, ""},
    {"esc_leaves_the_bar", true, {kAlt, {VK_ESCAPE}}, kNone, ""},
    {"down_opens_with_first_item", true, {kAlt, {VK_DOWN}}, Popup(0, 0), ""},
    {"enter_opens_with_first_item", true, {kAlt, {VK_RIGHT}, {VK_RETURN}}, Popup(1, 0), ""},
    {"letter_on_the_bar_opens_its_popup", true, {kAlt, {'H'}}, Popup(1, 0), ""},
    {"alt_letter_opens_with_first_item", true, {{'O', true}}, Popup(0, 0), ""},
    {"alt_letter_of_help", true, {{'H', true}}, Popup(1, 0), ""},
    {"alt_unknown_letter_stays_out", true, {{'Q', true}}, kNone, ""},
    {"down_skips_the_line", true, {{'O', true}, {VK_DOWN}, {VK_DOWN}}, Popup(0, 3), ""},
    {"down_wraps_to_the_top", true, {{'O', true}, {VK_DOWN}, {VK_DOWN}, {VK_DOWN}}, Popup(0, 0), ""},
    {"up_wraps_to_the_bottom", true, {{'O', true}, {VK_UP}}, Popup(0, 3), ""},
    {"right_opens_the_next_popup", true, {{'O', true}, {VK_DOWN}, {VK_RIGHT}}, Popup(1, 0), ""},
    {"esc_closes_one_level", true, {{'H', true}, {VK_ESCAPE}}, Bar(1), ""},
    {"esc_twice_leaves", true, {{'H', true}, {VK_ESCAPE}, {VK_ESCAPE}}, kNone, ""},
    {"alt_space_opens_the_system_menu", true, {{VK_SPACE, true}}, System(0), ""},
    {"right_from_system_menu_opens_host", true, {{VK_SPACE, true}, {VK_RIGHT}}, Popup(0, 0), ""},
    {"grayed_open_is_reached", false, {{'O', true}}, Popup(0, 0), ""},
    {"enter_on_grayed_open_does_nothing", false, {{'O', true}, {VK_RETURN}}, Popup(0, 0), ""},
    {"letter_of_grayed_item_does_nothing", false, {{'O', true}, {'O'}}, Popup(0, 0), ""},
    {"enter_on_setup_opens_it", true, {{'O', true}, {VK_DOWN}, {VK_RETURN}}, kNone, "Setup Clockwell"},
    {"letter_in_popup_chooses", true, {{'O', true}, {'S'}}, kNone, "Setup Clockwell"},
    {"about_from_the_bar", true, {kAlt, {VK_RIGHT}, {VK_DOWN}, {VK_DOWN}, {VK_RETURN}}, kNone, "About Clockwell"},
};

class MenuKeysTest : public ProgramTest, public ::testing::WithParamInterface<MenuKeysCase> {};

TEST_P(MenuKeysTest, KeysMoveThroughTheMenus) {
  const MenuKeysCase& c = GetParam();
  WriteSettings(c.host ? "[Pellaro]\nTimeServer=time.test\n" : "[Pellaro]\nTimeServer=\n");
  // A letter without Alt is typed: menu mode reads characters.
  for (const Stroke& k : c.strokes) {
    if (!k.alt && k.vk >= 'A' && k.vk <= 'Z') screen().Type(std::string(1, static_cast<char>(k.vk - 'A' + 'a')));
    else screen().Key(k.vk, k.alt);
  }
  MenuModeView mode;
  std::string dialog;
  screen().Then([&] {
    mode = screen().MenuMode();
    dialog = screen().Dialog() ? screen().DialogCaption() : "";
  });
  // Out of every menu and dialog, then closed.
  screen().Key(VK_ESCAPE);
  screen().Key(VK_ESCAPE);
  screen().Close();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(mode.active, c.mode.active);
  EXPECT_EQ(mode.system, c.mode.system);
  EXPECT_EQ(mode.title, c.mode.title);
  EXPECT_EQ(mode.open, c.mode.open);
  EXPECT_EQ(mode.item, c.mode.item);
  EXPECT_EQ(dialog, c.dialog);
}

INSTANTIATE_TEST_SUITE_P(Strokes, MenuKeysTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys in menu mode belong to the menu: Down there moves the highlight and
// never scrolls the log, and the popup's program hook ran before it showed.
TEST_F(MenuKeysTest, MenuModeTakesTheKeysAndPreparesThePopup) {
  WriteSettings("[Pellaro]\nTimeServer=\n");
  std::vector<w16headless::MenuItemView> host;
  screen().Key('O', true);
  screen().Then([&] { host = screen().MenuItems(0); });
  screen().Key(VK_ESCAPE);
  screen().Key(VK_ESCAPE);
  screen().Close();
  EXPECT_EQ(Run(), 0);
  ASSERT_GE(host.size(), 1u);
  EXPECT_TRUE(host[0].grayed) << "Open with no host is grayed when its popup opens";
}

// Alt let go enters menu mode only when no other key came while it was
// held: Alt+F4 closes and leaves no menu behind.
TEST_F(MenuKeysTest, AltLetGoAfterAnotherKeyIsNoMenu) {
  WriteSettings("[Pellaro]\nTimeServer=time.test\n");
  bool alone = false, after_f4 = true;
  screen().Then([&] {
    w16::NoteSysKeyDown(MainWindow, VK_MENU);
    alone = w16::TakeSysKeyUp(MainWindow, VK_MENU);
    w16::NoteSysKeyDown(MainWindow, VK_MENU);
    w16::NoteSysKeyDown(MainWindow, VK_F4);
    after_f4 = w16::TakeSysKeyUp(MainWindow, VK_MENU);
  });
  screen().Key(VK_F4, true);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(alone);
  EXPECT_FALSE(after_f4);
  EXPECT_FALSE(screen().MenuMode().active);
}

// A box that comes up during menu mode takes the keyboard: the menu ends.
TEST_F(MenuKeysTest, BoxOverTheMenuEndsMenuMode) {
  WriteSettings("[Pellaro]\nTimeServer=time.test\n");
  MenuModeView during;
  screen().Key('H', true);
  screen().Then([&] { MessageBox(MainWindow, "Over the menu", "Clockwell", MB_OK); });
  screen().Answer(IDOK);
  screen().Then([&] { during = screen().MenuMode(); });
  screen().Close();
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(during.active);
}

// The window losing the activation (another window of the desktop taken)
// leaves menu mode, at the bar as with a popup down.
TEST_F(MenuKeysTest, DeactivationLeavesMenuMode) {
  WriteSettings("[Pellaro]\nTimeServer=time.test\n");
  MenuModeView bar_after, popup_after;
  screen().Key(VK_MENU);
  screen().Activate(false);
  screen().Then([&] { bar_after = screen().MenuMode(); });
  screen().Activate(true);
  screen().Key('H', true);
  screen().Activate(false);
  screen().Then([&] { popup_after = screen().MenuMode(); });
  screen().Close();
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(bar_after.active);
  EXPECT_FALSE(popup_after.active);
}

// The mouse's road through the same model: a popup opened by a click has no
// highlight, a grayed item chosen keeps it open, an enabled one runs.
TEST_F(MenuKeysTest, MouseChoosesThroughTheModel) {
  WriteSettings("[Pellaro]\nTimeServer=\n");
  MenuModeView opened, after_grayed;
  std::string dialog;
  screen().Then([&] {
    w16::OpenMenuTitle(MainWindow, false, 0, false);
    opened = screen().MenuMode();
    w16::HighlightMenuItem(0);
    w16::ChooseTrackedItem(0);  // Open, grayed
    after_grayed = screen().MenuMode();
    w16::HighlightMenuItem(2);  // the line: nothing highlighted
    w16::ChooseTrackedItem(1);  // Setup
  });
  screen().Then([&] { dialog = screen().Dialog() ? screen().DialogCaption() : ""; });
  screen().Key(VK_ESCAPE);
  screen().Close();
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(opened.open);
  EXPECT_EQ(opened.item, -1);
  EXPECT_TRUE(after_grayed.open);
  EXPECT_EQ(after_grayed.item, 0);
  EXPECT_EQ(dialog, "Setup Clockwell");
}

// A popup opened by a click has no highlight: Down goes to its first item,
// Up to its last, as from the keyboard's own opening.
TEST_F(MenuKeysTest, ArrowsInAPopupOpenedByTheMouseStartFromItsEnds) {
  WriteSettings("[Pellaro]\nTimeServer=\n");
  int last = -1;
  MenuModeView after_down, after_up;
  screen().Then([&] {
    last = GetMenuItemCount(GetSubMenu(GetMenu(MainWindow), 0)) - 1;
    w16::OpenMenuTitle(MainWindow, false, 0, false);
  });
  screen().Key(VK_DOWN);
  screen().Then([&] {
    after_down = screen().MenuMode();
    w16::OpenMenuTitle(MainWindow, false, 0, false);
  });
  screen().Key(VK_UP);
  screen().Then([&] { after_up = screen().MenuMode(); });
  screen().Key(VK_ESCAPE);
  screen().Key(VK_ESCAPE);
  screen().Close();
  EXPECT_EQ(Run(), 0);
  ASSERT_GT(last, 1);
  EXPECT_TRUE(after_down.open);
  EXPECT_EQ(after_down.item, 0);
  EXPECT_TRUE(after_up.open);
  EXPECT_EQ(after_up.item, last);
}

}  // namespace
