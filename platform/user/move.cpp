/*
 * Runs one keyboard-driven window move at a time. Starting a move records the window and its
 * position; while it lasts, DispatchMessage offers messages to RouteMoveKey before the window
 * procedure, and arrow keys reposition the window through SetWindowPos until Enter or Esc clears
 * the state.
 */
#include "user/move.h"

#include "user/internal.h"
#include "user/window.h"
#include "w16test.h"

namespace w16 {
namespace {

struct MoveState {
  HWND hwnd = 0;
  int from_x = 0, from_y = 0;
};

MoveState& TheMove() {
  static MoveState m;
  static const ResetWithPlatform reset([] { TheMove() = MoveState{}; });
  return m;
}

void MoveBy(HWND hwnd, int dx, int dy) {
  Window* w = TheWindows().Get(hwnd);
  if (w) SetWindowPos(hwnd, 0, w->x + dx, w->y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

void BeginKeyboardMove(HWND hwnd) {
  Window* w = TheWindows().Get(hwnd);
  if (!w || w->minimized || !w->visible) return;
  // A move still under way ends where it stands, so the saved position is never that of another
  // window.
  if (TheMove().hwnd) EndKeyboardMove(true);
  TheMove() = MoveState{hwnd, w->x, w->y};
}

HWND MovingWindow() { return TheMove().hwnd; }

void EndKeyboardMove(bool keep) {
  MoveState m = TheMove();
  // Cleared before the window is put back, so whatever SetWindowPos sets off already sees no move
  // under way.
  TheMove() = MoveState{};
  if (!keep && TheWindows().Get(m.hwnd))
    SetWindowPos(m.hwnd, 0, m.from_x, m.from_y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

bool RouteMoveKey(const MSG& msg) {
  HWND hwnd = TheMove().hwnd;
  if (!hwnd) return false;
  bool key = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  bool other = msg.message == WM_CHAR || msg.message == WM_SYSCHAR || msg.message == WM_KEYUP ||
               msg.message == WM_SYSKEYUP;
  if (!key && !other) return false;
  // The window went away during the move: the state is dropped and the key continues on its normal
  // route.
  if (!TheWindows().Get(hwnd)) {
    TheMove() = MoveState{};
    return false;
  }
  if (!key) return true;
  switch (msg.wParam) {
    case VK_LEFT: MoveBy(hwnd, -kMoveStep, 0); break;
    case VK_RIGHT: MoveBy(hwnd, kMoveStep, 0); break;
    case VK_UP: MoveBy(hwnd, 0, -kMoveStep); break;
    case VK_DOWN: MoveBy(hwnd, 0, kMoveStep); break;
    case VK_RETURN: EndKeyboardMove(true); break;
    case VK_ESCAPE: EndKeyboardMove(false); break;
    default: break;  // the move holds the keyboard until it ends
  }
  return true;
}

}  // namespace w16
