/*
 * Paints push buttons in the system colours. PushButton::draw reads the focus and pressed state
 * afresh, has DrawButtonFace fill the background and edges, then puts the label on top, so the
 * face has to come first. The event handler only adds a repaint on focus changes; clicks stay with
 * Fl_Button.
 */
#include "display/fltk/push_button.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <string>

#include "display/fltk/fonts.h"
#include "display/fltk/menu_layout.h"

namespace w16::fltk {
namespace {

Fl_Color Sys(int index) { return ColorOf(GetSysColor(index)); }

}  // namespace

void DrawButtonFace(int X, int Y, int W, int H, bool heavy, bool down) {
  fl_color(Sys(COLOR_BTNFACE));
  fl_rectf(X, Y, W, H);
  fl_color(Sys(COLOR_WINDOWFRAME));
  fl_xyline(X + 1, Y, X + W - 2);
  fl_xyline(X + 1, Y + H - 1, X + W - 2);
  fl_yxline(X, Y + 1, Y + H - 2);
  fl_yxline(X + W - 1, Y + 1, Y + H - 2);
  if (heavy) fl_rect(X + 1, Y + 1, W - 2, H - 2);
  // The bevel starts inside the black frame: for W = 80 at X = 0, a heavy button gives l = 2 and r
  // = 77, a plain one 1 and 78.
  int in = heavy ? 2 : 1;
  int l = X + in, t = Y + in, r = X + W - 1 - in, b = Y + H - 1 - in;
  if (down) {
    fl_color(Sys(COLOR_BTNSHADOW));
    fl_xyline(l, t, r);
    fl_yxline(l, t, b);
  } else {
    // Highlight lines stop one pixel short, leaving the top-right and bottom-left corners to the
    // shadow.
    for (int k = 0; k < 2; ++k) {
      fl_color(Sys(COLOR_BTNHIGHLIGHT));
      fl_xyline(l + k, t + k, r - k - 1);
      fl_yxline(l + k, t + k, b - k - 1);
      fl_color(Sys(COLOR_BTNSHADOW));
      fl_xyline(l + k, b - k, r - k);
      fl_yxline(r - k, t + k, b - k);
    }
  }
}

void PushButton::draw() {
  int X = x(), Y = y(), W = w(), H = h();
  bool focused = Fl::focus() == this;
  bool down = value() != 0;
  DrawButtonFace(X, Y, W, H, focused, down);
  Face f = FaceOf(ANSI_VAR_FONT);
  // Set before any measuring: fl_width, fl_height and fl_descent all answer for the current font.
  fl_font(f.font, f.size);
  ShownLabel shown_label = ShowLabel(label() ? label() : "");
  const std::string& shown = shown_label.text;
  int mark = shown_label.underline;
  int tw = static_cast<int>(fl_width(shown.c_str()) + 0.5);
  int shift = down ? 1 : 0;
  int tx = X + (W - tw) / 2 + shift;
  // Centres the line, then drops to its baseline: H = 24, height 16 and descent 4 give Y + 16.
  int base = Y + (H - fl_height()) / 2 + fl_height() - fl_descent() + shift;
  auto text = [&](int at_x, int at_base) {
    fl_draw(shown.c_str(), at_x, at_base);
    if (mark < 0) return;
    int ux = at_x + static_cast<int>(fl_width(shown.c_str(), mark) + 0.5);
    int uw = static_cast<int>(fl_width(shown.c_str() + mark, 1) + 0.5);
    fl_xyline(ux, at_base + 1, ux + uw - 1);
  };
  // A grayed label is etched: a highlight copy under a gray one.
  if (!active_r()) {
    fl_color(Sys(COLOR_BTNHIGHLIGHT));
    text(tx + 1, base + 1);
    fl_color(Sys(COLOR_GRAYTEXT));
    text(tx, base);
    return;
  }
  fl_color(Sys(COLOR_BTNTEXT));
  text(tx, base);
  if (focused) {
    fl_line_style(FL_DOT);
    fl_rect(tx - 3, base - (fl_height() - fl_descent()) - 1, tw + 6, fl_height() + 2);
    // Back to solid, or later lines would come out dotted too.
    fl_line_style(0);
  }
}

int PushButton::handle(int event) {
  // The heavy frame follows the focus.
  if (event == FL_FOCUS || event == FL_UNFOCUS) {
    redraw();
    return 1;
  }
  return Fl_Button::handle(event);
}

}  // namespace w16::fltk
