// The arithmetic of the dialogs on the screen, which needs no toolkit: where
// a dialog goes.
#pragma once

#include <algorithm>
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

}  // namespace w16::fltk
