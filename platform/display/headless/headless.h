#pragma once

#include <memory>

#include "display/display.h"

namespace w16 {

std::unique_ptr<Display> MakeHeadlessDisplay();

}  // namespace w16
