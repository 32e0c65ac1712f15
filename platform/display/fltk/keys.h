// The toolkit's key codes as Windows virtual keys.
#pragma once

#include "w16types.h"

namespace w16::fltk {

// 0 for keys the program has no code for.
UINT VirtualKeyOf(int fltk_key);

}  // namespace w16::fltk
