// Default window handling and activation.
#include "display/display.h"
#include "user/internal.h"
#include "user/menu_tracking.h"
#include "user/move.h"
#include "user/window.h"

namespace w16 {

void ForgetTimersOf(HWND hwnd);

void Activate(HWND hwnd) {
  auto& wm = TheWindows();
  Window* w = wm.Get(hwnd);
  if (!w || wm.active == hwnd) return;
  HWND old = wm.active;
  wm.active = hwnd;
  if (Window* o = wm.Get(old)) SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELONG(hwnd, o->minimized ? 1 : 0));
  w = wm.Get(hwnd);
  if (w) SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, MAKELONG(old, w->minimized ? 1 : 0));
}

void ForgetWindow(HWND hwnd) { ForgetTimersOf(hwnd); }

}  // namespace w16

namespace {

HWND TopLevelOf(HWND hwnd) {
  HWND top = hwnd;
  for (w16::Window* t = w16::TheWindows().Get(hwnd); t && (t->style & WS_CHILD) && t->parent;
       t = w16::TheWindows().Get(t->parent))
    top = t->parent;
  return top;
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  w16::Window* w = w16::TheWindows().Get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendMessage(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          break;
        case SC_MOVE:
          w16::BeginKeyboardMove(hwnd);
          break;
        case SC_KEYMENU:
          w16::KeyMenu(hwnd, static_cast<char>(lParam));
          break;
        default:
          break;
      }
      return 0;
    case WM_SYSKEYUP:
      // Alt let go with no key pressed since, or F10: menu mode.
      if (w16::TakeSysKeyUp(hwnd, static_cast<UINT>(wParam))) SendMessage(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSCHAR: {
      // Alt with a letter opens the popup it names; Alt+Space the system
      // menu, of the top-level window when a control has the keyboard.
      HWND target = hwnd;
      if (wParam == ' ') target = TopLevelOf(hwnd);
      SendMessage(target, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(static_cast<BYTE>(wParam)));
      return 0;
    }
    case WM_SYSKEYDOWN:
      w16::NoteSysKeyDown(hwnd, static_cast<UINT>(wParam));
      if (wParam == VK_F4) {
        // Alt+F4 closes the top-level window, whichever of its controls
        // has the keyboard; a control itself is never closed so.
        PostMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(lParam) == 0) SetFocus(hwnd);
      return 0;
    case WM_GETTEXTLENGTH:
      return GetWindowTextLength(hwnd);
    // WM_GETTEXT and WM_SETTEXT would carry a pointer in a 32-bit lParam,
    // which cannot hold one here: text goes through Get/SetWindowText.
    default:
      return 0;
  }
}
