// What a test reads of the 3-D controls library.
#include "ctl3d/ctl3d_state.h"
#include "w16test.h"

namespace w16test {
int Ctl3dRegistrations() { return w16::TheCtl3d().registrations; }
bool Ctl3dAutoSubclassed() { return w16::TheCtl3d().autosubclass; }
int Ctl3dColorChanges() { return w16::TheCtl3d().color_changes; }
}  // namespace w16test
