// The 3-D controls library's operations.
#pragma once

#include "w16types.h"

WORD Ctl3dGetVer();  // high byte major, low byte minor
BOOL Ctl3dRegister(HINSTANCE inst);
BOOL Ctl3dUnregister(HINSTANCE inst);
BOOL Ctl3dAutoSubclass(HINSTANCE inst);
BOOL Ctl3dColorChange();
