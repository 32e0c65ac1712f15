#include "display/fltk/fonts.h"

#include <FL/fl_draw.H>
#include <X11/Xft/Xft.h>

#include <cmath>

#include "display/fltk/startup.h"

// The toolkit's current Xft font (declared in its internal headers only).
extern void* fl_xftfont;

namespace w16::fltk {
namespace {

// Keeps the toolkit's current font across a measurement, which may happen
// between the draws of a widget.
class FontScope {
 public:
  explicit FontScope(Face f) : font_((FontsReady(), fl_font())), size_(fl_size()) { fl_font(f.font, f.size); }
  ~FontScope() {
    if (size_ > 0) fl_font(font_, size_);
  }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  Fl_Font font_;
  Fl_Fontsize size_;
};

// The characters 0x80..0x9F of Windows-1252; 0 where it has none.
constexpr unsigned kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void PutUtf8(unsigned c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

Face FaceOf(int stock_font) {
  switch (stock_font) {
    case ANSI_FIXED_FONT: return {FL_COURIER, 12};
    default: return {FL_HELVETICA, 12};
  }
}

Fl_Color ColorOf(COLORREF c) { return fl_rgb_color(GetRValue(c), GetGValue(c), GetBValue(c)); }

std::string Utf8Of(const char* text, int count) {
  std::string out;
  if (!text || count <= 0) return out;
  out.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    unsigned c = b;
    if (b >= 0x80 && b < 0xA0) c = kHigh[b - 0x80] ? kHigh[b - 0x80] : '?';
    PutUtf8(c, out);
  }
  return out;
}

TEXTMETRIC MeasureFace(Face face) {
  FontScope scope(face);
  TEXTMETRIC tm{};
  tm.tmHeight = static_cast<INT16>(fl_height());
  tm.tmDescent = static_cast<INT16>(fl_descent());
  tm.tmAscent = static_cast<INT16>(tm.tmHeight - tm.tmDescent);
  tm.tmInternalLeading = static_cast<INT16>(tm.tmHeight > face.size ? tm.tmHeight - face.size : 0);
  tm.tmExternalLeading = 0;
  // The average width is that of the lowercase letters, as text mostly is.
  double sum = 0;
  for (char c = 'a'; c <= 'z'; ++c) sum += fl_width(c);
  tm.tmAveCharWidth = static_cast<INT16>(std::lround(sum / 26));
  // The widest character of the font, from the font's own metrics: measuring
  // each character would render every glyph before the window first paints.
  if (auto* xft = static_cast<XftFont*>(fl_xftfont)) {
    tm.tmMaxCharWidth = static_cast<INT16>(xft->max_advance_width);
  } else {
    double widest = 0;
    for (int c = 32; c < 127; ++c) widest = std::max(widest, fl_width(static_cast<unsigned>(c)));
    tm.tmMaxCharWidth = static_cast<INT16>(std::ceil(widest));
  }
  return tm;
}

int MeasureText(Face face, const char* text, int count) {
  if (!text || count <= 0) return 0;
  FontScope scope(face);
  std::string s = Utf8Of(text, count);
  return static_cast<int>(std::lround(fl_width(s.c_str(), static_cast<int>(s.size()))));
}

int DialogBaseWidth(Face face) {
  FontScope scope(face);
  double sum = 0;
  for (char c = 'a'; c <= 'z'; ++c) sum += fl_width(c) + fl_width(static_cast<char>(c - 'a' + 'A'));
  return static_cast<int>(std::ceil(sum / 52));
}

}  // namespace w16::fltk
