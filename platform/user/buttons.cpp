// Push buttons and check boxes: a click, or Space pressed and let go,
// presses them once.
#include "display/display.h"
#include "user/controls.h"
#include "user/window.h"

namespace w16 {
namespace {

constexpr LRESULT kPushedState = 0x0004;

void SetPushed(Window& w, bool pushed) {
  if (w.pushed == pushed) return;
  w.pushed = pushed;
  TheDisplay().Changed(w.handle, Aspect::Control);
}

}  // namespace

void ClickButton(HWND control) {
  Window* w = TheWindows().Get(control);
  if (!w || !w->enabled || w->kind != ControlKind::Button) return;
  if ((w->style & 0x0F) == BS_AUTOCHECKBOX) {
    w->check = w->check ? BST_UNCHECKED : BST_CHECKED;
    TheDisplay().Changed(control, Aspect::Control);
  }
  PostMessage(w->parent, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELONG(control, BN_CLICKED));
}

LRESULT ButtonProc(HWND hwnd, Window& w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KEYDOWN:
      // Space holds the button down; its repeats change nothing.
      if (wParam == VK_SPACE && w.enabled) SetPushed(w, true);
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && w.pushed) {
        SetPushed(w, false);
        ClickButton(hwnd);
      }
      return 0;
    case WM_KILLFOCUS:
      SetPushed(w, false);
      TheDisplay().Changed(hwnd, Aspect::Control);
      return 0;
    case WM_SETFOCUS:
      TheDisplay().Changed(hwnd, Aspect::Control);
      return 0;
    case WM_CHAR:
      // A letter on a button is a mnemonic of the dialog, Alt or not.
      if (w.parent) DialogChar(w.parent, static_cast<char>(wParam));
      return 0;
    case BM_GETCHECK:
      return w.check;
    case BM_SETCHECK:
      w.check = wParam;
      TheDisplay().Changed(hwnd, Aspect::Control);
      return 0;
    case BM_GETSTATE:
      return static_cast<LRESULT>(w.check) | (w.pushed ? kPushedState : 0);
    case BM_SETSTATE:
      SetPushed(w, wParam != 0);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace w16
