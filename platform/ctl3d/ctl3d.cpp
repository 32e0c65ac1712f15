// The 3-D controls library: the program checks its version, registers and
// switches on automatic subclassing; the look itself comes from the display.
#include "w16ctl3d.h"

#include "ctl3d/ctl3d_state.h"
#include "w16test.h"

namespace w16 {

Ctl3dState& TheCtl3d() {
  static Ctl3dState s;
  static const ResetWithPlatform reset([] { TheCtl3d() = Ctl3dState{}; });
  return s;
}

}  // namespace w16

namespace {

using w16::TheCtl3d;

constexpr WORD kVersion = 0x0231;  // 2.31

}  // namespace

WORD Ctl3dGetVer() { return w16::Ctl3dVersionOverride(kVersion); }

BOOL Ctl3dRegister(HINSTANCE) {
  ++TheCtl3d().registrations;
  return TRUE;
}

BOOL Ctl3dUnregister(HINSTANCE) {
  if (TheCtl3d().registrations > 0) --TheCtl3d().registrations;
  if (TheCtl3d().registrations == 0) TheCtl3d().autosubclass = false;
  return TRUE;
}

BOOL Ctl3dAutoSubclass(HINSTANCE) {
  if (TheCtl3d().registrations == 0) return FALSE;
  TheCtl3d().autosubclass = true;
  return TRUE;
}

BOOL Ctl3dColorChange() {
  ++TheCtl3d().color_changes;
  return TRUE;
}
