// The FLTK display's longest start-up step is loading the font configuration
// (its files parsed, its caches mapped). It starts here, on a thread of its
// own, before the toolkit's other libraries load, and the display waits for
// it when it first matches a font its cache of the last run's matches cannot
// answer (display/fltk/font_cache.h).
#pragma once

namespace w16 {

// Starts the load when the font library is there; false if it is not.
bool PreloadFonts();
// Waits for the load; at once when none runs.
void FontsPreloaded();
// There will be no FLTK display: waits for the load and frees what it read.
void DropPreloadedFonts();

}  // namespace w16
