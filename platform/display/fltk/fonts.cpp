#include "display/fltk/fonts.h"

#include <FL/fl_draw.H>
#include <X11/Xft/Xft.h>

#include <strings.h>

#include <cmath>
#include <vector>

#include "kernel/codepage.h"

#include "display/fltk/dialog_layout.h"
#include "display/fltk/font_cache.h"
#include "display/fltk/startup.h"
#include "display/fltk/x11.h"

// The toolkit's current Xft font (declared in its internal headers only).
extern void* fl_xftfont;

namespace w16::fltk {
namespace {

// Keeps the toolkit's current font across a measurement, which may happen
// between the draws of a widget.
class FontScope {
 public:
  // The toolkit opens the face through the font cache (font_cache.h), which
  // waits for the font configuration when it cannot answer itself.
  explicit FontScope(Face f) : font_(fl_font()), size_(fl_size()) { fl_font(f.font, f.size); }
  ~FontScope() {
    if (size_ > 0) fl_font(font_, size_);
  }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  Fl_Font font_;
  Fl_Fontsize size_;
};

// Dialog fonts by id, from kFirstDialogFont on.
constexpr int kFirstDialogFont = 0x100;
std::vector<Face>& DialogFaces() {
  static std::vector<Face> faces;
  return faces;
}

}  // namespace

int DialogFontId(const char* face, int points) {
  Fl_Font font = FL_HELVETICA;
  if (face && (strcasecmp(face, "Courier") == 0 || strcasecmp(face, "Courier New") == 0)) font = FL_COURIER;
  else if (face && (strcasecmp(face, "Tms Rmn") == 0 || strcasecmp(face, "Times New Roman") == 0)) font = FL_TIMES;
  if (points <= 0) points = 8;
  Face f{font, static_cast<Fl_Fontsize>(std::lround(points * 96.0 * ScreenScale() / 72.0))};
  auto& faces = DialogFaces();
  for (size_t i = 0; i < faces.size(); ++i)
    if (faces[i].font == f.font && faces[i].size == f.size) return kFirstDialogFont + static_cast<int>(i);
  faces.push_back(f);
  return kFirstDialogFont + static_cast<int>(faces.size() - 1);
}

bool IsDialogFont(int id) {
  return id >= kFirstDialogFont && id - kFirstDialogFont < static_cast<int>(DialogFaces().size());
}

int Px(int px96) { return ScaledPx(px96, ScreenScale()); }

Face FaceOf(int stock_font) {
  if (IsDialogFont(stock_font)) return DialogFaces()[static_cast<size_t>(stock_font - kFirstDialogFont)];
  switch (stock_font) {
    case ANSI_FIXED_FONT: return {FL_COURIER, static_cast<Fl_Fontsize>(Px(12))};
    default: return {FL_HELVETICA, static_cast<Fl_Fontsize>(Px(12))};
  }
}

Fl_Color ColorOf(COLORREF c) { return fl_rgb_color(GetRValue(c), GetGValue(c), GetBValue(c)); }

std::string Utf8Of(const char* text, int count) {
  if (!text || count <= 0) return std::string();
  return Utf8FromAnsi(text, static_cast<size_t>(count));
}

TEXTMETRIC MeasureFace(Face face) {
  TEXTMETRIC tm{};
  // Measuring renders the letters: the last run's figures, while they hold,
  // spare that before the first paint.
  if (CachedMetrics(face, &tm)) return tm;
  FontScope scope(face);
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
  RememberMetrics(face, tm);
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
