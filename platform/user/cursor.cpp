// Cursors, system metrics and colours, and the scroll bar model.
#include <algorithm>

#include "display/display.h"
#include "user/window.h"
#include "w16test.h"

namespace w16 {
namespace {

constexpr HCURSOR kArrow = 0x7F00;
constexpr HCURSOR kIBeam = 0x7F01;
constexpr HCURSOR kWait = 0x7F02;

struct CursorState {
  HCURSOR current = kArrow;
};

CursorState& C() {
  static CursorState c;
  static bool registered = (OnPlatformReset([] { C() = CursorState{}; }), true);
  (void)registered;
  return c;
}

}  // namespace

HCURSOR CurrentCursor16() { return C().current; }
bool CursorIsWait(HCURSOR c) { return c == kWait; }

}  // namespace w16

HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) {
  if (inst || !IS_INTRESOURCE(name)) return 0;
  switch (static_cast<WORD>(reinterpret_cast<uintptr_t>(name))) {
    case 32512: return w16::kArrow;
    case 32513: return w16::kIBeam;
    case 32514: return w16::kWait;
    default: return 0;
  }
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = w16::C().current;
  if (old != cursor) {
    w16::C().current = cursor;
    w16::TheDisplay().Changed(0, w16::Aspect::Cursor);
  }
  return old;
}

int GetSystemMetrics(int index) { return w16::TheDisplay().SystemMetric(index); }

// The colours of the classic default scheme.
COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_SCROLLBAR: return RGB(192, 192, 192);
    case COLOR_BACKGROUND: return RGB(192, 192, 192);
    case COLOR_ACTIVECAPTION: return RGB(0, 0, 128);
    case COLOR_INACTIVECAPTION: return RGB(255, 255, 255);
    case COLOR_MENU: return RGB(255, 255, 255);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(0, 0, 0);
    case COLOR_MENUTEXT: return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
    case COLOR_ACTIVEBORDER: return RGB(192, 192, 192);
    case COLOR_INACTIVEBORDER: return RGB(192, 192, 192);
    case COLOR_APPWORKSPACE: return RGB(255, 255, 232);
    case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    default: return 0;
  }
}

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
