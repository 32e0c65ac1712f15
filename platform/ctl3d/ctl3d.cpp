// The 3-D controls library: the program checks its version, registers and
// switches on automatic subclassing; the look itself comes from the display.
#include "w16ctl3d.h"

#include "w16test.h"

namespace {

struct Ctl3dState {
  int registrations = 0;
  bool autosubclass = false;
  int color_changes = 0;
};

Ctl3dState& S() {
  static Ctl3dState s;
  static const w16::ResetWithPlatform reset([] { S() = Ctl3dState{}; });
  return s;
}

constexpr WORD kVersion = 0x0231;  // 2.31

}  // namespace

WORD Ctl3dGetVer() { return w16::Ctl3dVersionOverride(kVersion); }

BOOL Ctl3dRegister(HINSTANCE) {
  ++S().registrations;
  return TRUE;
}

BOOL Ctl3dUnregister(HINSTANCE) {
  if (S().registrations > 0) --S().registrations;
  if (S().registrations == 0) S().autosubclass = false;
  return TRUE;
}

BOOL Ctl3dAutoSubclass(HINSTANCE) {
  if (S().registrations == 0) return FALSE;
  S().autosubclass = true;
  return TRUE;
}

BOOL Ctl3dColorChange() {
  ++S().color_changes;
  return TRUE;
}

namespace w16test {
int Ctl3dRegistrations() { return S().registrations; }
bool Ctl3dAutoSubclassed() { return S().autosubclass; }
int Ctl3dColorChanges() { return S().color_changes; }
}  // namespace w16test
