#include "user/menu_tracking.h"

#include <algorithm>
#include <cctype>

#include "display/display.h"
#include "user/input.h"
#include "user/menu.h"
#include "user/mnemonic.h"
#include "user/window.h"
#include "w16test.h"

namespace w16 {
namespace {

struct TrackState {
  MenuTrack track;
  HWND alt_down = 0;  // Alt went down on this window and no key since
  HWND f10_down = 0;
};

TrackState& TheTracking() {
  static TrackState t;
  static const ResetWithPlatform reset([] { TheTracking() = TrackState{}; });
  return t;
}

void Tell(HWND hwnd) {
  if (TheWindows().Get(hwnd)) TheDisplay().Changed(hwnd, Aspect::MenuMode);
}

HMENU PopupOf(const MenuTrack& t) {
  if (!t.hwnd) return 0;
  if (t.system) return GetSystemMenu(t.hwnd, FALSE);
  return GetSubMenu(GetMenu(t.hwnd), t.bar);
}

int BarCount(HWND hwnd) { return std::max(0, GetMenuItemCount(GetMenu(hwnd))); }

bool Separator(HMENU popup, int pos) {
  Menu* m = GetMenuModel(popup);
  return !m || (m->items[static_cast<size_t>(pos)].flags & MF_SEPARATOR);
}

// The next item of the open popup that is not a line, from `from` in
// direction `step`, wrapping; grayed items count.
int StepItem(HMENU popup, int from, int step) {
  int n = GetMenuItemCount(popup);
  if (n <= 0) return -1;
  int at = from;
  for (int k = 0; k < n; ++k) {
    at = ((at + step) % n + n) % n;
    if (!Separator(popup, at)) return at;
  }
  return -1;
}

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The mnemonic of a text, lower case, or 0.
char Mnemonic(const std::string& text) { return Lower(MnemonicKey(text)); }

int FindMnemonic(HMENU menu, char c) {
  Menu* m = GetMenuModel(menu);
  if (!m) return -1;
  for (size_t k = 0; k < m->items.size(); ++k)
    if (!(m->items[k].flags & MF_SEPARATOR) && Mnemonic(m->items[k].text) == Lower(c)) return static_cast<int>(k);
  return -1;
}

void Start(HWND hwnd) {
  MenuTrack& t = TheTracking().track;
  if (t.hwnd == hwnd) return;
  if (t.hwnd) EndMenu();
  t = MenuTrack{};
  t.hwnd = hwnd;
  SendMessage(hwnd, WM_INITMENU, GetMenu(hwnd), 0);
}

// Moves the selection to the title `steps` away on the bar; the system menu
// is reached by Alt+Space only, and leaving it goes to the bar's ends.
void MoveTitle(int steps) {
  MenuTrack& t = TheTracking().track;
  int n = BarCount(t.hwnd);
  if (n == 0) return;
  int bar = t.system ? (steps > 0 ? 0 : n - 1) : ((t.bar + steps) % n + n) % n;
  if (t.open) {
    OpenMenuTitle(t.hwnd, false, bar, true);
  } else {
    t.system = false;
    t.bar = bar;
    Tell(t.hwnd);
  }
}

}  // namespace

const MenuTrack& TrackedMenu() { return TheTracking().track; }

HMENU TrackedPopup() {
  const MenuTrack& t = TheTracking().track;
  return t.open ? PopupOf(t) : 0;
}

void EnterMenuBar(HWND hwnd) {
  if (!input::Accepts(hwnd) || BarCount(hwnd) == 0) return;
  Start(hwnd);
  MenuTrack& t = TheTracking().track;
  t.system = false;
  t.bar = 0;
  t.open = false;
  t.item = -1;
  Tell(hwnd);
}

void OpenMenuTitle(HWND hwnd, bool system, int bar, bool highlight_first) {
  if (!input::Accepts(hwnd)) return;
  Start(hwnd);
  MenuTrack& t = TheTracking().track;
  t.system = system;
  t.bar = system ? 0 : bar;
  HMENU popup = PopupOf(t);
  if (system && popup) {
    // Restore only for an icon, Minimize only for a window that is not one.
    Window* w = TheWindows().Get(hwnd);
    bool icon = w && w->minimized;
    EnableMenuItem(popup, SC_RESTORE, MF_BYCOMMAND | (icon ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(popup, SC_MINIMIZE, MF_BYCOMMAND | (icon ? MF_GRAYED : MF_ENABLED));
  }
  if (!popup) {
    // A command on the bar itself has nothing to drop down: it is selected,
    // and Enter or a click chooses it.
    t.open = false;
    t.item = -1;
    Tell(hwnd);
    return;
  }
  SendMessage(hwnd, WM_INITMENUPOPUP, popup, MAKELONG(system ? 0 : bar, system ? 1 : 0));
  // The program may have ended menu mode meanwhile (a box, a destroyed window).
  if (TheTracking().track.hwnd != hwnd) return;
  t.open = true;
  t.item = highlight_first ? StepItem(popup, -1, 1) : -1;
  Tell(hwnd);
}

void KeyMenu(HWND hwnd, char key) {
  Window* w = TheWindows().Get(hwnd);
  if (!w || (w->style & WS_CHILD)) return;
  if (key == ' ') {
    if (w->style & WS_SYSMENU) OpenMenuTitle(hwnd, true, 0, true);
    return;
  }
  if (!w->menu) return;
  if (key == 0) return EnterMenuBar(hwnd);
  int bar = FindMnemonic(w->menu, key);
  if (bar < 0) return MessageBeep(0);
  OpenMenuTitle(hwnd, false, bar, true);
  ChooseBarCommand(hwnd, bar);
}

void MenuTrackKey(UINT vk) {
  MenuTrack& t = TheTracking().track;
  if (!t.hwnd) return;
  HMENU popup = TrackedPopup();
  switch (vk) {
    case VK_MENU:
    case VK_F10:
      EndMenu();
      break;
    case VK_ESCAPE:
      // One level: the popup goes up, its title stays selected.
      if (t.open) {
        t.open = false;
        t.item = -1;
        Tell(t.hwnd);
      } else {
        EndMenu();
      }
      break;
    case VK_LEFT:
      MoveTitle(-1);
      break;
    case VK_RIGHT:
      MoveTitle(1);
      break;
    case VK_UP:
    case VK_DOWN:
      if (!t.open) {
        if (!ChooseBarCommand(t.hwnd, t.bar)) OpenMenuTitle(t.hwnd, t.system, t.bar, true);
      } else if (popup) {
        t.item = StepItem(popup, t.item < 0 && vk == VK_UP ? 0 : t.item, vk == VK_DOWN ? 1 : -1);
        Tell(t.hwnd);
      }
      break;
    case VK_RETURN:
      if (!t.open) {
        if (!ChooseBarCommand(t.hwnd, t.bar)) OpenMenuTitle(t.hwnd, t.system, t.bar, true);
      } else if (t.item >= 0) {
        ChooseTrackedItem(t.item);
      }
      break;
    default:
      break;
  }
}

bool ChooseBarCommand(HWND hwnd, int bar) {
  const MenuTrack& t = TheTracking().track;
  if (t.hwnd != hwnd || t.system) return false;
  HMENU menu = GetMenu(hwnd);
  if (bar < 0 || bar >= BarCount(hwnd) || GetSubMenu(menu, bar)) return false;
  UINT id = GetMenuItemID(menu, bar);
  EndMenu();
  if (id != static_cast<UINT>(-1)) input::ChooseItem(hwnd, id, false);
  return true;
}

void MenuTrackChar(char c) {
  MenuTrack& t = TheTracking().track;
  if (!t.hwnd) return;
  if (!t.open) {
    int bar = FindMnemonic(GetMenu(t.hwnd), c);
    if (bar < 0) return MessageBeep(0);
    t.system = false;
    t.bar = bar;
    if (!ChooseBarCommand(t.hwnd, bar)) OpenMenuTitle(t.hwnd, false, bar, true);
    return;
  }
  int item = FindMnemonic(TrackedPopup(), c);
  if (item < 0) return MessageBeep(0);
  HighlightMenuItem(item);
  ChooseTrackedItem(item);
}

void HighlightMenuItem(int item) {
  MenuTrack& t = TheTracking().track;
  HMENU popup = TrackedPopup();
  if (!popup) return;
  if (item < 0 || item >= GetMenuItemCount(popup) || Separator(popup, item)) item = -1;
  if (t.item == item) return;
  t.item = item;
  Tell(t.hwnd);
}

// A grayed or disabled item, a line or a nested popup leaves the menu as it
// is: choosing it does nothing.
void ChooseTrackedItem(int item) {
  MenuTrack& t = TheTracking().track;
  HMENU popup = TrackedPopup();
  if (!popup || item < 0 || item >= GetMenuItemCount(popup)) return;
  UINT state = GetMenuState(popup, static_cast<UINT>(item), MF_BYPOSITION);
  if (state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP)) return;
  UINT id = GetMenuItemID(popup, item);
  HWND hwnd = t.hwnd;
  bool system = t.system;
  EndMenu();
  if (system) PostMessage(hwnd, WM_SYSCOMMAND, id, 0);
  else PostMessage(hwnd, WM_COMMAND, id, 0);
}

void EndMenu() {
  MenuTrack& t = TheTracking().track;
  if (!t.hwnd) return;
  HWND hwnd = t.hwnd;
  t = MenuTrack{};
  Tell(hwnd);
}

bool RouteMenuKey(const MSG& msg) {
  MenuTrack& t = TheTracking().track;
  if (!t.hwnd) return false;
  bool key = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  bool chr = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
  bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
  if (!key && !chr && !up) return false;
  // A box or dialog that came up meanwhile takes the keyboard.
  if (!TheWindows().Get(t.hwnd) || !input::Accepts(t.hwnd)) {
    EndMenu();
    return false;
  }
  if (key) {
    TheTracking().alt_down = TheTracking().f10_down = 0;
    MenuTrackKey(static_cast<UINT>(msg.wParam));
  } else if (chr) {
    MenuTrackChar(static_cast<char>(msg.wParam));
  }
  return true;
}

void NoteSysKeyDown(HWND hwnd, UINT vk) {
  TrackState& s = TheTracking();
  s.alt_down = vk == VK_MENU ? hwnd : 0;
  s.f10_down = vk == VK_F10 ? hwnd : 0;
}

bool TakeSysKeyUp(HWND hwnd, UINT vk) {
  TrackState& s = TheTracking();
  bool menu = (vk == VK_MENU && s.alt_down == hwnd) || (vk == VK_F10 && s.f10_down == hwnd);
  s.alt_down = s.f10_down = 0;
  return menu;
}

}  // namespace w16
