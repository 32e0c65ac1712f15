// Menu mode: a window's menu bar or one of its popups driven by the keyboard
// or the mouse. The selection is the model's, so every display shows the
// same highlighted title, the same open popup and the same highlighted item.
#pragma once

#include "w16api.h"

namespace w16 {

struct MenuTrack {
  HWND hwnd = 0;        // the window whose menu is in menu mode; 0: none
  bool system = false;  // the system menu is the selected title
  int bar = 0;          // the selected title's position on the bar
  bool open = false;    // the selected title's popup is down
  int item = -1;        // the highlighted item of the open popup; -1: none
};

const MenuTrack& TrackedMenu();
// The popup that is down (0: none).
HMENU TrackedPopup();

// Alt or F10: the bar with its first title selected, no popup down.
void EnterMenuBar(HWND hwnd);
// Drops down the popup of a title (or the system menu), its first item
// highlighted or none.
void OpenMenuTitle(HWND hwnd, bool system, int bar, bool highlight_first);
// SC_KEYMENU: `key` 0 enters the bar, ' ' opens the system menu, a letter
// opens the popup whose title has it as mnemonic.
void KeyMenu(HWND hwnd, char key);
// Keys and characters while in menu mode.
void MenuTrackKey(UINT vk);
void MenuTrackChar(char c);
// A command on the bar itself (no popup) at `bar` of the window in menu
// mode: chosen, and menu mode left; false when that title has a popup.
bool ChooseBarCommand(HWND hwnd, int bar);
// The mouse: an item highlighted or chosen (-1: none), menu mode left.
void HighlightMenuItem(int item);
void ChooseTrackedItem(int item);
void EndMenu();

// A keyboard message during menu mode goes to the menu, not to a window;
// true when it was taken.
bool RouteMenuKey(const MSG& msg);

// DefWindowProc's part in the keys: Alt pressed and let go alone, or F10
// let go, enter menu mode.
void NoteSysKeyDown(HWND hwnd, UINT vk);
bool TakeSysKeyUp(HWND hwnd, UINT vk);

}  // namespace w16
