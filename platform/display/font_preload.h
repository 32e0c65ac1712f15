// The FLTK display's longest start-up step is loading the font configuration
// (its files parsed, its caches mapped). While the font cache of the last
// run holds (font_cache_file.h: its files unchanged), the first paint needs
// none of it, and it loads only when the display first asks for it, after
// that paint. Otherwise it starts here, on a thread of its own, before the
// toolkit's other libraries load, and the display waits for it when it
// first matches a font the cache cannot answer.
#pragma once

#include "display/font_cache_file.h"

namespace w16 {

// Reads the font cache, and starts the load unless the cache holds; false
// when the font library is not there.
bool PreloadFonts();
// Waits for the load, or loads on the caller's thread when none was started;
// at once when it has been done.
void FontsPreloaded();
// There will be no FLTK display: waits for the load and frees what it read.
void DropPreloadedFonts();
// The font cache as PreloadFonts read it while its stamps held, else null.
const FontCacheData* PreloadedFontCache();

}  // namespace w16
