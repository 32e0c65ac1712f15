// Menu mode on a bar that holds a command of its own beside a popup: the
// command is selected like a title, and only Enter (or a click) chooses it.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/resources.h"
#include "user/menu_tracking.h"
#include "w16api.h"
#include "w16res.h"
#include "w16test.h"

namespace {

// Each test drives menu mode on a real window and checks two things: the tracking state from
// TrackedMenu and the WM_COMMAND messages posted. The fixture builds the menu from a resource
// table in memory, so SetUp has to install that table before LoadMenu can find it by name. Bar
// index 0 is a popup title and index 1 is a command with id 9.
LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

class MenuModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w16test::ResetPlatform();
    resources_[0] = RESOURCE16{RT16_MENU, "BarMenu", items_.data(), static_cast<int>(items_.size())};
    w16::InstallResources(resources_, 1);
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "MenuMode.Test";
    ASSERT_NE(RegisterClass(&wc), 0);
    hwnd_ = CreateWindow("MenuMode.Test", "Test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0,
                         LoadMenu(w16::kTaskInstance, "BarMenu"), w16::kTaskInstance, nullptr);
    ASSERT_NE(hwnd_, 0);
    ShowWindow(hwnd_, SW_SHOW);
  }
  void TearDown() override {
    w16test::ResetPlatform();
    // The installed table points into this fixture's members, so it is withdrawn before they are
    // destroyed.
    w16::InstallResources(nullptr, 0);
  }

  // Counts only posted messages; each match adds 1 because the bool converts to int.
  int CommandsPosted(UINT id) const {
    int n = 0;
    for (const MSG& m : w16test::PostedMessages()) n += m.message == WM_COMMAND && m.wParam == id;
    return n;
  }

  // MF_END closes the level it stands in: on "&Open" it ends the popup, on "&Now!" the bar itself.
  // "&File" lacks it, so the bar continues.
  std::vector<MENUITEM16> items_ = {{MF_POPUP, 0, "&File"}, {MF_STRING | MF_END, 1, "&Open"},
                                    {MF_STRING | MF_END, 9, "&Now!"}};
  RESOURCE16 resources_[1];
  HWND hwnd_ = 0;
};

TEST_F(MenuModeTest, BarCommandIsSelectedThenChosenByEnter) {
  w16::EnterMenuBar(hwnd_);
  w16::MenuTrackKey(VK_RIGHT);
  EXPECT_EQ(w16::TrackedMenu().bar, 1);
  EXPECT_FALSE(w16::TrackedMenu().open);
  EXPECT_EQ(CommandsPosted(9), 0) << "selecting is not choosing";
  w16::MenuTrackKey(VK_RETURN);
  EXPECT_EQ(CommandsPosted(9), 1);
  EXPECT_EQ(w16::TrackedMenu().hwnd, 0) << "choosing leaves menu mode";
}

TEST_F(MenuModeTest, SlidingOntoABarCommandDoesNotChooseIt) {
  w16::OpenMenuTitle(hwnd_, false, 0, false);
  ASSERT_TRUE(w16::TrackedMenu().open);
  w16::OpenMenuTitle(hwnd_, false, 1, false);  // the pointer slides along the bar
  EXPECT_EQ(CommandsPosted(9), 0);
  EXPECT_EQ(w16::TrackedMenu().bar, 1);
  EXPECT_FALSE(w16::TrackedMenu().open);
  EXPECT_TRUE(w16::ChooseBarCommand(hwnd_, 1)) << "a click on it";
  EXPECT_EQ(CommandsPosted(9), 1);
  w16::OpenMenuTitle(hwnd_, false, 0, false);
  EXPECT_FALSE(w16::ChooseBarCommand(hwnd_, 0)) << "a title with a popup is no command";
}

TEST_F(MenuModeTest, MnemonicOfABarCommandChoosesIt) {
  // The lower-case key matches the capital N marked in "&Now!".
  SendMessage(hwnd_, WM_SYSCOMMAND, SC_KEYMENU, 'n');
  EXPECT_EQ(CommandsPosted(9), 1);
  EXPECT_EQ(w16::TrackedMenu().hwnd, 0);
  SendMessage(hwnd_, WM_SYSCOMMAND, SC_KEYMENU, 'f');
  EXPECT_TRUE(w16::TrackedMenu().open);
  // Opening by key also selects the popup's first item, "&Open".
  EXPECT_EQ(w16::TrackedMenu().item, 0);
}

}  // namespace
