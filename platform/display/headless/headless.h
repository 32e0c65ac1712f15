#pragma once

#include <memory>

#include "display/display.h"

namespace w16 {

std::unique_ptr<Display> MakeHeadlessDisplay();

// Metrics shared by the displays without a real font.
TEXTMETRIC FixedFontMetrics(int stock_font);
int FixedTextWidth(int stock_font, int count);
int FixedSystemMetric(int index);

}  // namespace w16
