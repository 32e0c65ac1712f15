// The scroll bar model: a window's vertical bar, its range and position.
#include <algorithm>

#include "display/display.h"
#include "user/window.h"

void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  w16::Window* w = w16::TheWindows().Get(hwnd);
  if (!w || bar != SB_VERT) return;
  bool shown = w16::VScrollShown(*w);
  w->vscroll.min = min;
  w->vscroll.max = max;
  w->vscroll.pos = std::clamp(w->vscroll.pos, std::min(min, max), std::max(min, max));
  if (w16::VScrollShown(*w) != shown) {
    // An empty range hides the bar and a range brings it back: the client
    // area changes width, is painted anew and hears of its new size.
    w16::TheDisplay().Changed(hwnd, w16::Aspect::Geometry);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (!w->minimized) w16::SendSize(*w, SIZE_RESTORED);
    return;
  }
  if (redraw) w16::TheDisplay().Changed(hwnd, w16::Aspect::Scroll);
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  w16::Window* w = w16::TheWindows().Get(hwnd);
  if (!w || bar != SB_VERT) return 0;
  int old = w->vscroll.pos;
  w->vscroll.pos = std::clamp(pos, std::min(w->vscroll.min, w->vscroll.max), std::max(w->vscroll.min, w->vscroll.max));
  if (redraw) w16::TheDisplay().Changed(hwnd, w16::Aspect::Scroll);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  w16::Window* w = w16::TheWindows().Get(hwnd);
  return w && bar == SB_VERT ? w->vscroll.pos : 0;
}

void GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
  w16::Window* w = w16::TheWindows().Get(hwnd);
  if (min) *min = w && bar == SB_VERT ? w->vscroll.min : 0;
  if (max) *max = w && bar == SB_VERT ? w->vscroll.max : 0;
}
