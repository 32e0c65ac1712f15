// The menu model: bars, popups and the system menu.
#pragma once

#include <string>
#include <vector>

#include "w16api.h"

namespace w16 {

struct MenuItem {
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
  UINT id = 0;
  std::string text;
  HMENU popup = 0;
};

struct Menu {
  std::vector<MenuItem> items;
  HWND owner = 0;  // the window whose bar or system menu this is
};

Menu* GetMenuModel(HMENU h);
// The popup holding command `id`, searched through nested popups; its
// position on the bar in `*pos`.
HMENU FindPopupOf(HMENU bar, UINT id, int* pos);
// Tells the display that the menu of the window owning `menu` changed.
void MenuChanged(HMENU menu);

}  // namespace w16
