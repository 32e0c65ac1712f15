// The main window and the dialogs as the desktop sees them, in the model:
// the system menu's Move from the keyboard, the dialogs' own system menu,
// the keyboard given back to a dialog that is activated again, and a
// position left to the window manager.
#include <string>
#include <vector>

#include "harness.h"
#include "user/input.h"
#include "user/menu_tracking.h"
#include "user/move.h"
#include "user/window.h"
#include "zotar.h"

namespace {

using harness::ProgramTest;
using w16headless::Screen;

class WindowTest : public ProgramTest {
 protected:
  static POINT Corner(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return POINT{r.left, r.top};
  }
};

struct MoveCase {
  const char* name;
  std::vector<UINT> keys;  // after the system menu's Move
  int dx, dy;              // where the window ends, from where it was
  bool moving;             // the move still holds the keyboard
};

TEST_F(WindowTest, SystemMenuMoveFollowsTheArrowKeys) {
  const int s = w16::kMoveStep;
  const MoveCase cases[] = {
      {"right twice, enter keeps it", {VK_RIGHT, VK_RIGHT, VK_RETURN}, 2 * s, 0, false},
      {"every direction", {VK_DOWN, VK_DOWN, VK_LEFT, VK_UP, VK_DOWN, VK_RETURN}, -s, 2 * s, false},
      {"esc puts it back", {VK_RIGHT, VK_DOWN, VK_ESCAPE}, 0, 0, false},
      {"other keys are the move's until it ends", {VK_RIGHT, 'X', VK_TAB}, s, 0, true},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    POINT from{}, to{};
    HWND moving = 0;
    screen().Then([&] { from = Corner(screen().Main()); });
    screen().SystemMenu(SC_MOVE);
    for (UINT vk : c.keys) screen().Key(vk);
    screen().Then([&] {
      to = Corner(screen().Main());
      moving = w16::MovingWindow();
    });
    // Enter ends a move still going; then Alt+F4 gets to the program.
    screen().Key(VK_RETURN);
    screen().Key(VK_F4, true);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(to.x - from.x, c.dx);
    EXPECT_EQ(to.y - from.y, c.dy);
    EXPECT_EQ(moving != 0, c.moving);
    EXPECT_TRUE(screen().Boxes().empty()) << "no key of the move reached the program";
  }
}

TEST_F(WindowTest, DialogsHaveMoveAndCloseOnAltSpace) {
  std::vector<std::string> items;
  w16headless::MenuModeView mode{};
  HWND tracked = 0;
  POINT before{}, after{};
  HWND dialog = 0;
  screen().Menu(IDM_SETUP);
  screen().Then([&] { dialog = screen().Dialog(); });
  // From the host box, which has the keyboard.
  screen().Key(VK_SPACE, true);
  screen().Then([&] {
    for (const w16headless::MenuItemView& i : screen().SystemMenuItems(dialog)) items.push_back(i.text);
    mode = screen().MenuMode();
    tracked = w16::TrackedMenu().hwnd;
    before = Corner(dialog);
  });
  screen().Type("m");
  screen().Key(VK_DOWN);
  screen().Key(VK_RETURN);
  screen().Then([&] { after = Corner(dialog); });
  screen().Key(VK_ESCAPE);
  screen().Key(VK_F4, true);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(items, (std::vector<std::string>{"&Move", "", "&Close\tAlt+F4"}));
  EXPECT_EQ(tracked, dialog);
  EXPECT_TRUE(mode.active && mode.system && mode.open) << "Alt+Space drops the dialog's system menu down";
  EXPECT_EQ(after.y - before.y, w16::kMoveStep) << "its Move moves the dialog";
  EXPECT_EQ(after.x, before.x);
}

// Left for another window and activated again (Alt+Tab, a click on the
// owner), the dialog gives the keyboard back to the control that had it.
TEST_F(WindowTest, AReactivatedDialogGivesTheKeyboardBack) {
  WriteSettings("[Pellaro]\nTimeServer=old.example\nAddSeconds=15\nUseTCP=1\n");
  bool back_on_correction = false, after_owner_click = false;
  screen().Menu(IDM_SETUP);
  screen().Key(VK_TAB);
  screen().Then([&] {
    HWND d = screen().Dialog();
    w16::input::Activate(d, false);
    w16::input::Activate(screen().Main(), true);  // the owner, which the dialog disables
    after_owner_click = screen().Control(IDC_CORRECTION).focused;
    w16::input::Activate(d, false);
    SetFocus(0);  // the keyboard went to another program's window meanwhile
    w16::input::Activate(d, true);
    back_on_correction = screen().Control(IDC_CORRECTION).focused;
  });
  screen().Type("42");
  screen().Key(VK_RETURN);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(after_owner_click) << "activating the disabled owner activates its dialog";
  EXPECT_TRUE(back_on_correction);
  EXPECT_NE(ReadSettings().find("\nAddSeconds=42\n"), std::string::npos) << ReadSettings();
}

TEST_F(WindowTest, TheMainWindowsPlaceIsLeftToTheScreen) {
  bool at_default = false;
  screen().Then([&] { at_default = w16::TheWindows().Get(screen().Main())->default_position; });
  screen().SystemMenu(SC_MOVE);
  screen().Key(VK_RIGHT);
  screen().Key(VK_RETURN);
  bool after_move = true;
  screen().Then([&] { after_move = w16::TheWindows().Get(screen().Main())->default_position; });
  screen().Key(VK_F4, true);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(at_default) << "sized by the program, but never placed by it";
  EXPECT_FALSE(after_move) << "moved by the person, it stays where they put it";
}

}  // namespace
