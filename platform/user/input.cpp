/*
 * Turns key, mouse, menu and window events into the messages a window procedure handles. Key,
 * click and scroll input first passes Accepts, which holds it back from disabled windows, and is
 * then mostly posted, so the program sees it when its message loop next runs. Menu choices go in
 * two steps: the popup's opening messages are sent at once, then the item's state is read and its
 * command posted. PressKey and ReleaseKey share a set of held keys, while KeyDown and KeyUp keep
 * no such record.
 */
#include "user/input.h"

#include <set>
#include <vector>

#include "kernel/codepage.h"

#include "display/display.h"
#include "user/controls.h"
#include "user/internal.h"
#include "user/menu.h"
#include "user/menu_tracking.h"
#include "user/move.h"
#include "user/window.h"
#include "w16test.h"

namespace w16::input {
namespace {

// A key message's lParam: a repeat count of 1 and the state of the keys
// held with it.
constexpr LPARAM kPreviouslyDown = 0x40000000;
// Bits 31 and 30 together: the key is going up, and it was down before.
constexpr LPARAM kReleasing = static_cast<LPARAM>(0xC0000000u);
constexpr LPARAM kAltContext = 0x20000000;

// Alt alone gives 0x20000001: the context bit plus the repeat count of 1.
LPARAM KeyFlags(unsigned mods) {
  LPARAM l = 1;
  if (mods & kModAlt) l |= kAltContext;
  if (mods & kModShift) l |= kShiftHeld;
  if (mods & kModCtrl) l |= kCtrlHeld;
  return l;
}

}  // namespace

// Walks up the parents and says yes only on reaching a window without one, every window on the way
// being enabled. An unknown handle gives false, and so does a chain of more than 16 windows, which
// also ends the walk should parents form a loop.
bool Accepts(HWND hwnd) {
  auto& wm = TheWindows();
  Window* w = wm.Get(hwnd);
  // Input goes to a window only while it and its top-level window are
  // enabled; a modal box disables its owner.
  for (int depth = 0; w && depth < 16; ++depth) {
    if (!w->enabled) return false;
    if (!w->parent) return true;
    w = wm.Get(w->parent);
  }
  return false;
}

// Both messages are sent, not posted, so the program has finished enabling or graying items before
// ChooseItem looks at them. The last lParam holds the popup's position in its low word and 1 in
// its high word for the system menu.
void OpenPopup(HWND hwnd, int pos, bool system_menu) {
  if (!Accepts(hwnd)) return;
  HMENU popup = system_menu ? GetSystemMenu(hwnd, FALSE) : GetSubMenu(GetMenu(hwnd), pos);
  if (!popup) return;
  SendMessage(hwnd, WM_INITMENU, system_menu ? popup : GetMenu(hwnd), 0);
  SendMessage(hwnd, WM_INITMENUPOPUP, popup, MAKELONG(system_menu ? 0 : pos, system_menu ? 1 : 0));
}

bool ChooseItem(HWND hwnd, UINT id, bool system_menu) {
  if (!Accepts(hwnd)) return false;
  HMENU menu = system_menu ? GetSystemMenu(hwnd, FALSE) : GetMenu(hwnd);
  // Looked up again here because the handlers run by OpenPopup may have changed the menu; an id
  // not found or a grayed item posts nothing.
  UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
  if (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED))) return false;
  if (system_menu) PostMessage(hwnd, WM_SYSCOMMAND, id, 0);
  else PostMessage(hwnd, WM_COMMAND, id, 0);
  return true;
}

bool ChooseMenu(HWND hwnd, UINT id) {
  int pos = 0;
  if (!FindPopupOf(GetMenu(hwnd), id, &pos)) return false;
  OpenPopup(hwnd, pos, false);
  return ChooseItem(hwnd, id, false);
}

bool ChooseSystemMenu(HWND hwnd, UINT sc) {
  OpenPopup(hwnd, 0, true);
  return ChooseItem(hwnd, sc, true);
}

bool IsSystemKey(UINT vk, bool alt) { return alt || vk == VK_MENU || vk == VK_F10; }

// Follows the key-down message, as DefWindowProc opens menus from the character and not from the
// key. Letters go in lower case: 'F' (0x46) is posted as 'f' (0x66).
void PostAltChar(HWND hwnd, UINT vk, LPARAM l) {
  bool glyph = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE;
  if (glyph) PostMessage(hwnd, WM_SYSCHAR, vk >= 'A' && vk <= 'Z' ? vk - 'A' + 'a' : vk, l);
}

// Does not touch the held keys, so a repeated call never carries the previously-down bit; PressKey
// does that.
void KeyDown(HWND hwnd, UINT vk, bool alt, bool shift) {
  if (!Accepts(hwnd)) return;
  LPARAM l = KeyFlags((alt ? kModAlt : 0u) | (shift ? kModShift : 0u));
  PostMessage(hwnd, IsSystemKey(vk, alt) ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, l);
  if (alt) PostAltChar(hwnd, vk, l);
}

void KeyUp(HWND hwnd, UINT vk, bool alt, bool shift) {
  if (!Accepts(hwnd)) return;
  LPARAM l = KeyFlags((alt ? kModAlt : 0u) | (shift ? kModShift : 0u)) | kReleasing;
  PostMessage(hwnd, IsSystemKey(vk, alt) ? WM_SYSKEYUP : WM_KEYUP, vk, l);
}

// Acts at once instead of posting: the focus and the button's click are handled before this
// returns.
void Click(HWND control) {
  if (Accepts(control)) ClickControl(control);
}

void Char(HWND hwnd, char c) {
  if (!Accepts(hwnd)) return;
  PostMessage(hwnd, WM_CHAR, static_cast<BYTE>(c), 1);
}

void Scroll(HWND hwnd, int code, int pos) {
  if (!Accepts(hwnd)) return;
  PostMessage(hwnd, WM_VSCROLL, static_cast<WPARAM>(code), MAKELONG(pos, 0));
}

void CloseButton(HWND hwnd) {
  if (!Accepts(hwnd)) return;
  PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CloseOnStopSignal() {
  auto& wm = TheWindows();
  // The main window: the first top-level window with a caption of its own.
  HWND main = 0;
  for (HWND h : wm.TopLevel()) {
    Window* w = wm.Get(h);
    // WS_CAPTION is more than one bit, so the whole mask is compared; a window with just a border
    // would pass a plain nonzero test.
    if (w && !w->owner && !(w->style & WS_CHILD) && (w->style & WS_CAPTION) == WS_CAPTION) {
      main = h;
      break;
    }
  }
  if (!main) return;
  // Each nested loop sees its box or dialog done as it unwinds; the close
  // then reaches a window that is enabled again.
  for (BoxModel* box : std::vector<BoxModel*>(OpenBoxes()))
    if (!box->done) AnswerBox(*box, box->FallbackAnswer());
  // Dialogs of other windows are ended before those the main window owns.
  for (HWND h : wm.TopLevel())
    if (h != main) EndDialogsOf(h);
  EndDialogsOf(main);
  PostMessage(main, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Skips Accepts, so disabled windows get moves too. The key state is 0, which keeps an edit box
// from taking this for a drag; ButtonDrag is for that.
void MouseMove(HWND hwnd, int x, int y) {
  if (!TheWindows().Get(hwnd)) return;
  PostMessage(hwnd, WM_MOUSEMOVE, 0, MAKELONG(x, y));
}

void Activate(HWND hwnd, bool active) {
  auto& wm = TheWindows();
  Window* w = wm.Get(hwnd);
  if (!w) return;
  if (active && !w->enabled) {
    // A window that a dialog disables cannot be active: the dialog is
    // activated in its place, as clicking the owner does on Windows.
    for (HWND o : wm.Owned(hwnd)) {
      Window* d = wm.Get(o);
      // The recursion follows nested dialogs: if this one is itself disabled by a further dialog,
      // it is not chosen here. With no candidate, nothing is activated.
      if (d && d->visible && d->enabled && !(d->style & WS_CHILD)) return Activate(o, true);
    }
  } else if (active) {
    // Qualified because this function's own name hides the one-argument version.
    w16::Activate(hwnd);
  } else if (wm.active == hwnd) {
    // A window that stops being the active one leaves menu mode.
    if (TrackedMenu().hwnd == hwnd) EndMenu();
    if (MovingWindow() == hwnd) EndKeyboardMove(true);
    // Cleared before the message goes out, so a handler already finds no active window.
    wm.active = 0;
    SendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, MAKELONG(0, w->minimized ? 1 : 0));
  }
}

void Moved(HWND hwnd, int x, int y) {
  Window* w = TheWindows().Get(hwnd);
  // Only records where the window now is, without a message. A minimized window keeps its stored
  // position.
  if (!w || w->minimized) return;
  w->x = x;
  w->y = y;
}

void Resize(HWND hwnd, int client_width, int client_height) {
  Window* w = TheWindows().Get(hwnd);
  if (!w) return;
  // What the frame adds around the client area. A window 200 wide with a client width of 192 has
  // dw 8, so a request for 300 sets 308.
  int dw = w->w - ClientWidth(*w);
  int dh = w->h - ClientHeight(*w);
  SetWindowPos(hwnd, 0, 0, 0, client_width + dw, client_height + dh, SWP_NOMOVE | SWP_NOZORDER);
}

void Minimize(HWND hwnd) {
  if (Accepts(hwnd)) ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
}

void Restore(HWND hwnd) {
  if (Accepts(hwnd)) ShowWindow(hwnd, SW_RESTORE);
}

// Goes through WM_SYSCOMMAND so the program can see it, and skips Accepts, so a disabled window
// follows the screen as well.
void ScreenIconic(HWND hwnd) {
  if (TheWindows().Get(hwnd)) PostMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void ScreenRestored(HWND hwnd) {
  if (TheWindows().Get(hwnd)) PostMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
}

}  // namespace w16::input

namespace w16::input {
namespace {

// The keys held down now, for the repeat bit of their next PressKey.
std::set<UINT>& Held() {
  static std::set<UINT> held;
  static const ResetWithPlatform reset([] { Held().clear(); });
  return held;
}


// Shift and Ctrl only; ButtonDown adds the button's own bit.
WPARAM MouseKeys(unsigned mods) {
  WPARAM w = 0;
  if (mods & kModShift) w |= MK_SHIFT;
  if (mods & kModCtrl) w |= MK_CONTROL;
  return w;
}

}  // namespace

void PressKey(HWND hwnd, UINT vk, unsigned mods) {
  if (!Accepts(hwnd)) return;
  LPARAM l = KeyFlags(mods);
  // The insert fails when the key is already held, which marks this press as a repeat. It comes
  // after Accepts, so a refused press is not recorded and its release is dropped too.
  if (!Held().insert(vk).second) l |= kPreviouslyDown;
  bool alt = (mods & kModAlt) != 0;
  PostMessage(hwnd, IsSystemKey(vk, alt) ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, l);
  if (alt) PostAltChar(hwnd, vk, l);
}

void ReleaseKey(HWND hwnd, UINT vk, unsigned mods) {
  // Erased before the window is checked: if the press opened a dialog that disabled this window,
  // the key must still be forgotten, or its next press would count as a repeat.
  bool was_down = Held().erase(vk) != 0;
  if (!was_down || !Accepts(hwnd)) return;
  PostMessage(hwnd, IsSystemKey(vk, (mods & kModAlt) != 0) ? WM_SYSKEYUP : WM_KEYUP, vk, KeyFlags(mods) | kReleasing);
}

void TypeText(HWND hwnd, const std::string& utf8) {
  if (!Accepts(hwnd)) return;
  // NextCodePoint moves `at` past what it read, so each character posts at most one message.
  for (size_t at = 0; at < utf8.size();) {
    uint32_t cp = NextCodePoint(utf8, &at);
    unsigned char b = 0;
    if (AnsiFromCodePoint(cp, &b)) PostMessage(hwnd, WM_CHAR, b, 1);
    else if (cp >= 0x20) MessageBeep(0);  // a character the code page lacks
  }
}

void ButtonDown(HWND control, int x, int y, unsigned mods, int clicks) {
  if (!Accepts(control)) return;
  // A third quick click is sent as a double-click as well.
  PostMessage(control, clicks >= 2 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MouseKeys(mods) | MK_LBUTTON, MAKELONG(x, y));
}

void ButtonDrag(HWND control, int x, int y) {
  if (!Accepts(control)) return;
  PostMessage(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(x, y));
}

void ButtonUp(HWND control, int x, int y) {
  if (!Accepts(control)) return;
  // The key state is 0, as the button is no longer down.
  PostMessage(control, WM_LBUTTONUP, 0, MAKELONG(x, y));
}

void MiddleClick(HWND control, int x, int y) {
  if (!Accepts(control)) return;
  PostMessage(control, WM_MBUTTONUP, 0, MAKELONG(x, y));
}

void SelectionFromScreen(Selection which, const std::string& utf8) {
  std::string ansi;
  bool lacking = false;
  for (size_t at = 0; at < utf8.size();) {
    uint32_t cp = NextCodePoint(utf8, &at);
    unsigned char b = 0;
    // Line breaks and tabs pass without asking the code page; an edit box deals with them when it
    // pastes.
    if (cp == '\n' || cp == '\r' || cp == '\t') ansi += static_cast<char>(cp);
    else if (AnsiFromCodePoint(cp, &b)) ansi += static_cast<char>(b);
    else lacking = true;
  }
  // Text the code page cannot hold is refused whole, with a beep, rather
  // than pasted with holes.
  if (lacking) MessageBeep(0);
  // Called even when the text was refused, with nothing in it.
  ReceiveSelection(which, lacking ? std::string() : ansi);
}

}  // namespace w16::input
