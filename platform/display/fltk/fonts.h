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
// SYSTEM_FONT, which only the dialogs use: the same regular face, as their
// small sans-serif font is; ANSI_FIXED_FONT: Courier.
// Sizes are those of a 96 dpi screen scaled to this one's (Px).
Face FaceOf(int stock_font);
// A length in pixels laid out for 96 dpi, on this screen.
int Px(int px96);
// The font a dialog template names ("Helv", 8 points) as a font id for
// FaceOf: the sans-serif face at the points' pixel size on a 96 dpi screen.
int DialogFontId(const char* face, int points);
bool IsDialogFont(int id);
Fl_Color ColorOf(COLORREF c);
// Windows-1252 text to UTF-8; ASCII passes unchanged.
std::string Utf8Of(const char* text, int count);

// Metrics of a face measured with the toolkit.
TEXTMETRIC MeasureFace(Face face);
int MeasureText(Face face, const char* text, int count);
// The width a dialog unit counts from: the average of the 52 letters,
// rounded up. The dialogs were laid out for a face whose average overstates
// its text, so their longest labels fit only so.
int DialogBaseWidth(Face face);

}  // namespace w16::fltk
