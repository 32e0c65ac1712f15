/*
 * Keeps the table of window classes and windows and carries out the window calls on it. Callers
 * hold handles, which are looked up in TheWindows, often again after a message, because a window
 * procedure may destroy windows, even the one being worked on. Creation goes from the class
 * through WM_CREATE to ShowWindow; destruction sends its messages, marks the window destroyed and
 * leaves Release to free it once its procedure no longer runs. Changes of state are reported to
 * the display.
 */
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "user/internal.h"
#include "user/edit.h"
#include "user/menu_tracking.h"
#include "user/window.h"
#include "w16test.h"

namespace w16 {

// Returns 0 for a missing name or one already registered; FindClass ignores case, so "Main" and
// "MAIN" clash. The atom comes from the count after adding, so the first class gets 0xC001.
ATOM WindowManager::Register(const WNDCLASS& wc) {
  if (!wc.lpszClassName || FindClass(wc.lpszClassName)) return 0;
  auto cls = std::make_unique<WindowClass>();
  cls->name = wc.lpszClassName;
  cls->wc = wc;
  // The caller owns the name string and may free it; the copy in cls->name is the one used from
  // here on.
  cls->wc.lpszClassName = nullptr;
  // Held by unique_ptr so that the class pointers kept in windows stay valid when the vector
  // grows.
  classes_.push_back(std::move(cls));
  return static_cast<ATOM>(0xC000 + classes_.size());
}

const WindowClass* WindowManager::FindClass(const char* name) const {
  if (!name) return nullptr;
  for (auto& c : classes_)
    if (lstrcmpi(c->name.c_str(), name) == 0) return c.get();
  return nullptr;
}

// Handles count up from 0x20 to 0xFFEF and then wrap, skipping those still in the table, including
// destroyed windows not yet released. The number of tries exceeds the number of handles, so a full
// table ends in null and not in an endless loop.
Window* WindowManager::Create(const WindowClass* cls) {
  for (int tries = 0; tries < 0x10000; ++tries) {
    HWND h = next_;
    next_ = static_cast<HWND>(next_ + 1 >= 0xFFF0 ? 0x20 : next_ + 1);
    if (windows_.count(h)) continue;
    auto w = std::make_unique<Window>();
    w->handle = h;
    w->cls = cls;
    Window* raw = w.get();
    windows_.emplace(h, std::move(w));
    return raw;
  }
  return nullptr;
}

Window* WindowManager::Get(HWND h) {
  Window* w = GetEvenDestroyed(h);
  return w && !w->destroyed ? w : nullptr;
}

// SendMessage needs this lookup after a procedure returns: the window may have been destroyed
// meanwhile, yet its dispatching count must still go down.
Window* WindowManager::GetEvenDestroyed(HWND h) {
  auto it = windows_.find(h);
  return it == windows_.end() ? nullptr : it->second.get();
}

// Returns a list of handles, not a view of the map, so DestroyWindow can remove windows while
// walking it. Parent 0 gives an empty list; otherwise it would match the top-level windows.
std::vector<HWND> WindowManager::Children(HWND parent) const {
  std::vector<HWND> out;
  for (auto& [h, w] : windows_)
    if (!w->destroyed && w->parent == parent && parent != 0) out.push_back(h);
  return out;
}

std::vector<HWND> WindowManager::Owned(HWND owner) const {
  std::vector<HWND> out;
  for (auto& [h, w] : windows_)
    if (!w->destroyed && w->owner == owner && owner != 0) out.push_back(h);
  return out;
}

std::vector<HWND> WindowManager::TopLevel() const {
  std::vector<HWND> out;
  for (auto& [h, w] : windows_)
    if (!w->destroyed && w->parent == 0) out.push_back(h);
  return out;
}

// Both DestroyWindow and SendMessage call this. While a procedure of the window is on the stack
// nothing happens, and the call made after the last one returns frees it.
void WindowManager::Release(HWND h) {
  auto it = windows_.find(h);
  if (it != windows_.end() && it->second->destroyed && it->second->dispatching == 0) windows_.erase(it);
}

// Windows go without WM_DESTROY or any word to the display. Handles restart at 0x20, so one kept
// from before may name a new window.
void WindowManager::Clear() {
  windows_.clear();
  classes_.clear();
  focus = active = 0;
  next_ = 0x20;
}

WindowManager& TheWindows() {
  static WindowManager wm;
  static const ResetWithPlatform reset([] { TheWindows().Clear(); });
  return wm;
}

// With a 16-pixel scroll bar, a 400-pixel window has a 384-pixel client area; a window narrower
// than its bar gives 0.
int ClientWidth(const Window& w) {
  int cw = w.w;
  if (VScrollShown(w)) cw -= GetSystemMetrics(SM_CXVSCROLL);
  return std::max(0, cw);
}

int ClientHeight(const Window& w) {
  int ch = w.h;
  // WS_CAPTION is made of two bits, one of them WS_BORDER, so both must be set: a border alone
  // takes no caption height.
  if ((w.style & WS_CAPTION) == WS_CAPTION) ch -= GetSystemMetrics(SM_CYCAPTION);
  if (w.menu && !(w.style & WS_CHILD)) ch -= GetSystemMetrics(SM_CYMENU);
  return std::max(0, ch);
}

// Width goes in the low word of lParam and height in the high word; a minimized window reports 0
// by 0.
void SendSize(Window& w, WPARAM type) {
  int cw = w.minimized ? 0 : ClientWidth(w);
  int ch = w.minimized ? 0 : ClientHeight(w);
  SendMessage(w.handle, WM_SIZE, type, MAKELONG(cw, ch));
}

}  // namespace w16

using w16::TheWindows;
using w16::Window;

ATOM RegisterClass(const WNDCLASS* wc) {
  int err = 0;
  if (!wc || w16::InjectedFault(w16test::Op::RegisterClass, &err)) return 0;
  return TheWindows().Register(*wc);
}

HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE inst, LPVOID) {
  int err = 0;
  if (w16::InjectedFault(w16test::Op::CreateWindow, &err)) return 0;
  auto& wm = TheWindows();
  const w16::WindowClass* cls = wm.FindClass(class_name);
  if (!cls) return 0;
  if (parent && !wm.Get(parent)) return 0;
  Window* w = wm.Create(cls);
  if (!w) return 0;
  w->title = title ? title : "";
  w->style = style;
  bool child = (style & WS_CHILD) != 0;
  if (child) {
    // For a child, the menu argument carries its control id. For other windows, the parent
    // argument names the owner instead.
    w->parent = parent;
    w->id = static_cast<INT16>(menu);
  } else {
    w->owner = parent;
    w->menu = menu;
    // The class menu is only a fallback for a caller that passes none.
    if (!w->menu && cls->wc.lpszMenuName) w->menu = LoadMenu(inst, cls->wc.lpszMenuName);
  }
  // Cast to 16 bits so that 32768 and -32768 compare alike. A default x replaces y as well, and a
  // default width replaces the height.
  if (static_cast<INT16>(x) == CW_USEDEFAULT) {
    x = 40;
    y = 40;
    w->default_position = true;
  }
  if (static_cast<INT16>(width) == CW_USEDEFAULT) {
    width = 400;
    height = 300;
  }
  w->x = x;
  w->y = y;
  w->w = width;
  w->h = height;
  if (cls->wc.hbrBackground) {
    w->has_background = true;
    w->background = w16::BrushColor(cls->wc.hbrBackground);
  }
  HWND h = w->handle;
  // The display learns of the window before WM_CREATE, so changes made by that handler concern a
  // window it has been told about.
  w16::TheDisplay().Changed(h, w16::Aspect::Created);
  // A procedure refuses creation by returning -1; the window is then taken down the normal way,
  // with WM_DESTROY.
  if (SendMessage(h, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(h);
    return 0;
  }
  // The WM_CREATE handler may have destroyed the window itself.
  if (!wm.Get(h)) return 0;
  if (style & WS_VISIBLE) {
    // ShowWindow sets the bit again. It goes by the visible field, so a window not yet shown gets
    // its first WM_SIZE, painting and activation there.
    wm.Get(h)->style &= ~WS_VISIBLE;
    ShowWindow(h, SW_SHOW);
  }
  return h;
}

BOOL IsWindow(HWND hwnd) { return TheWindows().Get(hwnd) ? TRUE : FALSE; }

BOOL DestroyWindow(HWND hwnd) {
  auto& wm = TheWindows();
  Window* w = wm.Get(hwnd);
  if (!w) return FALSE;
  // Owned windows first, then this window's WM_DESTROY, then its children,
  // as the parent is told before the children.
  for (HWND o : wm.Owned(hwnd)) DestroyWindow(o);
  w16::EndModalLoopsOf(hwnd);
  if (w16::TrackedMenu().hwnd == hwnd) w16::EndMenu();
  // Destroying the owned windows ran their procedures, which may have destroyed this window too;
  // it is gone as asked, so the answer is TRUE.
  w = wm.Get(hwnd);
  if (!w) return TRUE;
  if (w->visible) {
    w->visible = false;
    w16::TheDisplay().Changed(hwnd, w16::Aspect::Shown);
  }
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  for (HWND c : wm.Children(hwnd)) DestroyWindow(c);
  w = wm.Get(hwnd);
  if (!w) return TRUE;
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  w = wm.GetEvenDestroyed(hwnd);
  // Set only after both messages, so that the window's handle still works in its WM_DESTROY and
  // WM_NCDESTROY handlers.
  w->destroyed = true;
  if (wm.focus == hwnd) wm.focus = 0;
  if (wm.active == hwnd) wm.active = 0;
  w16::ForgetWindow(hwnd);
  w16::TheDisplay().Changed(hwnd, w16::Aspect::Destroyed);
  wm.Release(hwnd);
  return TRUE;
}

// Returns whether the window was visible before, not whether the call worked: showing a hidden
// window gives FALSE.
BOOL ShowWindow(HWND hwnd, int cmd) {
  Window* w = TheWindows().Get(hwnd);
  if (!w) return FALSE;
  bool was_visible = w->visible;
  bool was_min = w->minimized;
  bool activate = false;
  switch (cmd) {
    case SW_HIDE:
      w->visible = false;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      w->visible = true;
      w->minimized = true;
      activate = cmd == SW_SHOWMINIMIZED;
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      w->visible = true;
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWMAXIMIZED:
      w->visible = true;
      w->minimized = false;
      activate = true;
      break;
    // Unlike SW_RESTORE, this leaves a minimized window minimized.
    default:  // SW_SHOW
      w->visible = true;
      activate = true;
      break;
  }
  if (w->visible) w->style |= WS_VISIBLE;
  else w->style &= ~WS_VISIBLE;
  if (w->visible != was_visible || w->minimized != was_min) {
    w16::TheDisplay().Changed(hwnd, w16::Aspect::Shown);
    if (w->visible && !(w->style & WS_CHILD)) InvalidateRect(hwnd, nullptr, TRUE);
    // Hiding sends no WM_SIZE; appearing, minimizing and restoring do.
    if (w->minimized != was_min || (!was_visible && w->visible))
      w16::SendSize(*w, w->minimized ? SIZE_MINIMIZED : SIZE_RESTORED);
  }
  if (activate && !(w->style & WS_CHILD)) w16::Activate(hwnd);
  return was_visible ? TRUE : FALSE;
}

void SetWindowText(HWND hwnd, LPCSTR text) {
  Window* w = TheWindows().Get(hwnd);
  if (!w) return;
  w->title = text ? text : "";
  if (w->kind == w16::ControlKind::Edit) w16::EditTextSet(*w);
  // A plain window's text is its caption, while a control shows its text as content, so the
  // display is told of different aspects.
  w16::TheDisplay().Changed(hwnd, w->kind == w16::ControlKind::Plain ? w16::Aspect::Caption : w16::Aspect::Control);
}

int GetWindowText(HWND hwnd, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  Window* w = TheWindows().Get(hwnd);
  if (!w) {
    out[0] = '\0';
    return 0;
  }
  // The size includes the terminating zero: "Notes" into a 4-byte buffer gives "Not" and returns
  // 3.
  size_t n = std::min(w->title.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, w->title.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

int GetWindowTextLength(HWND hwnd) {
  Window* w = TheWindows().Get(hwnd);
  return w ? static_cast<int>(w->title.size()) : 0;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  Window* w = TheWindows().Get(hwnd);
  if (!w) return FALSE;
  bool sized = false;
  if (!(flags & SWP_NOMOVE)) {
    // Setting the position it already has does not count as a move, so the screen may still choose
    // the place.
    if (x != w->x || y != w->y) w->default_position = false;
    w->x = x;
    w->y = y;
  }
  if (!(flags & SWP_NOSIZE) && (w->w != cx || w->h != cy)) {
    w->w = cx;
    w->h = cy;
    sized = true;
  }
  w16::TheDisplay().Changed(hwnd, w16::Aspect::Geometry);
  if (sized) {
    UINT cs = w->cls ? w->cls->wc.style : 0;
    // Either class style is enough for a full repaint, whichever dimension changed.
    if (!(flags & SWP_NOREDRAW) && (cs & (CS_HREDRAW | CS_VREDRAW))) InvalidateRect(hwnd, nullptr, TRUE);
    // A minimized window keeps the new size silently; ShowWindow sends it on restoring.
    if (!w->minimized) w16::SendSize(*w, SIZE_RESTORED);
  }
  return TRUE;
}

void GetWindowRect(HWND hwnd, RECT* rect) {
  Window* w = TheWindows().Get(hwnd);
  if (!rect) return;
  *rect = RECT{};
  if (!w) return;
  rect->left = static_cast<INT16>(w->x);
  rect->top = static_cast<INT16>(w->y);
  rect->right = static_cast<INT16>(w->x + w->w);
  rect->bottom = static_cast<INT16>(w->y + w->h);
}

void GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = TheWindows().Get(hwnd);
  if (!rect) return;
  *rect = RECT{};
  // Matches the 0 by 0 that SendSize reports for a minimized window.
  if (!w || w->minimized) return;
  rect->right = static_cast<INT16>(w16::ClientWidth(*w));
  rect->bottom = static_cast<INT16>(w16::ClientHeight(*w));
}

HWND GetParent(HWND hwnd) {
  Window* w = TheWindows().Get(hwnd);
  if (!w) return 0;
  // A window with no parent answers with its owner, so a result here does not prove that the
  // window is a child.
  return w->parent ? w->parent : w->owner;
}

BOOL IsIconic(HWND hwnd) {
  Window* w = TheWindows().Get(hwnd);
  return w && w->minimized ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = TheWindows().Get(hwnd);
  return w && w->visible ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call. WM_ENABLE goes out only on a real
// change, after the state is set, so the handler already sees the new one.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = TheWindows().Get(hwnd);
  if (!w) return FALSE;
  bool was_disabled = !w->enabled;
  bool now = enable != FALSE;
  if (w->enabled != now) {
    // A box that disables its owner ends the owner's menu mode.
    if (!now && w16::TrackedMenu().hwnd == hwnd) w16::EndMenu();
    w->enabled = now;
    if (now) w->style &= ~WS_DISABLED;
    else w->style |= WS_DISABLED;
    SendMessage(hwnd, WM_ENABLE, now ? 1 : 0, 0);
    w16::TheDisplay().Changed(hwnd, w16::Aspect::Enabled);
  }
  return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = TheWindows().Get(hwnd);
  return w && w->enabled ? TRUE : FALSE;
}

HWND SetFocus(HWND hwnd) {
  auto& wm = TheWindows();
  HWND old = wm.focus;
  if (hwnd && !wm.Get(hwnd)) return 0;
  if (old == hwnd) return old;
  // Stored before any message, so GetFocus already gives the new window inside the WM_KILLFOCUS
  // handler.
  wm.focus = hwnd;
  if (old && wm.Get(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
  // Checked again because the WM_KILLFOCUS handler may have destroyed the window gaining the
  // focus.
  if (hwnd && wm.Get(hwnd)) {
    SendMessage(hwnd, WM_SETFOCUS, old, 0);
    w16::TheDisplay().Changed(hwnd, w16::Aspect::Focus);
  }
  return old;
}

HWND GetFocus() { return TheWindows().focus; }
HWND GetActiveWindow() { return TheWindows().active; }
