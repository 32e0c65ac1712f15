// The arithmetic of the dialogs on the screen, which needs no toolkit: where
// a dialog goes.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "user/mnemonic.h"

namespace w16::fltk {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// A dialog's place on the screen: its position counts from the owner's
// client area (from the screen's corner without an owner), and it is kept
// on the screen, its top-left corner first when it is larger.
inline Rect PlaceDialog(int client_x, int client_y, int x, int y, int w, int h, int screen_w, int screen_h) {
  Rect r{client_x + x, client_y + y, w, h};
  r.x = std::max(0, std::min(r.x, screen_w - w));
  r.y = std::max(0, std::min(r.y, screen_h - h));
  return r;
}

// The factor text and layout are scaled by for a screen of `dpi` dots per
// inch: 1 at 96 dpi and below, else the nearest quarter step (120 dpi 1.25,
// 144 dpi 1.5, 192 dpi 2), as desktops round it.
inline double ScaleOfDpi(double dpi) {
  if (!(dpi > 96.0) || dpi > 96.0 * 8) return 1.0;
  return std::max(1.0, std::round(dpi / 96.0 * 4.0) / 4.0);
}

// A length laid out for 96 dpi, on a screen of that scale.
inline int ScaledPx(int px, double scale) { return static_cast<int>(std::lround(px * scale)); }

}  // namespace w16::fltk
