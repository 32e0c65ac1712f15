// The first paint's fast path: the font the last run matched for each
// request, and the metrics it measured, kept in a file of the user's cache
// (font_cache_file.h). While the file's stamps and key hold, the toolkit's
// font matches are answered from it without waiting for the font
// configuration to load; the configuration still loads beside them for
// everything else, and after the first paint the answers given are checked
// against it and the file is rewritten when anything changed.
#pragma once

#include "display/fltk/fonts.h"
#include "w16api.h"

namespace w16::fltk {

// Whether the cache holds for this display (its stamps and its key) and
// names the fonts the last run matched: fonts are installed, then.
bool FontCacheAnswers();
// The metrics measured for FACE by the last run, when its cache holds.
bool CachedMetrics(Face face, TEXTMETRIC* tm);
void RememberMetrics(Face face, const TEXTMETRIC& tm);
// A window has painted: the check and the saving follow, once.
void FontCacheAfterPaint();

}  // namespace w16::fltk
