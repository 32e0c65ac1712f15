// Metrics shared by the displays without a real font: the headless and the
// terminal display measure text and the screen alike.
#pragma once

#include "w16api.h"

namespace w16 {

TEXTMETRIC FixedFontMetrics(int stock_font);
int FixedTextWidth(int stock_font, int count);
int FixedSystemMetric(int index);

}  // namespace w16
