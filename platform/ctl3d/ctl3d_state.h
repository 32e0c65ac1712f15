// The 3-D controls library's state, shared with its test hooks.
#pragma once

namespace w16 {

struct Ctl3dState {
  int registrations = 0;
  bool autosubclass = false;
  int color_changes = 0;
};

Ctl3dState& TheCtl3d();

}  // namespace w16
