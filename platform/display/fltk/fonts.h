// The toolkit's faces for the stock fonts, colours, and the program's
// ANSI text as the toolkit's UTF-8.
#pragma once

#include <FL/Enumerations.H>

#include <string>

#include "w16api.h"

namespace w16::fltk {

struct Face {
  Fl_Font font;
  Fl_Fontsize size;
};

// ANSI_VAR_FONT (the log) and anything unnamed: Helvetica 12 px;
// SYSTEM_FONT: its bold cut; ANSI_FIXED_FONT: Courier.
Face FaceOf(int stock_font);
Fl_Color ColorOf(COLORREF c);
// Windows-1252 text to UTF-8; ASCII passes unchanged.
std::string Utf8Of(const char* text, int count);

// Metrics of a face measured with the toolkit.
TEXTMETRIC MeasureFace(Face face);
int MeasureText(Face face, const char* text, int count);

}  // namespace w16::fltk
