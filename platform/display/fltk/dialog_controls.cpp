#include "display/fltk/dialog_controls.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <string>

#include "display/fltk/dialog_layout.h"
#include "display/fltk/dialog_window.h"
#include "display/fltk/fonts.h"
#include "display/fltk/icon_pixels.h"
#include "display/fltk/push_button.h"
#include "display/fltk/waiter.h"
#include "kernel/resources.h"
#include "user/edit.h"
#include "user/input.h"
#include "user/window.h"

namespace w16::fltk {
namespace {

// At 96 dpi, scaled to the screen: the check box's square, and the room
// between the square and the text.
int CheckSize() { return Px(13); }
int CheckGap() { return Px(5); }
constexpr DWORD kNoPrefix = 0x80;  // SS_NOPREFIX: '&' is shown as it is

Fl_Color Sys(int index) { return ColorOf(GetSysColor(index)); }

UINT ButtonStyle(const Window& w) { return w.style & 0x0F; }

bool IsPushButton(const Window& w) { return w.kind == ControlKind::Button && ButtonStyle(w) <= BS_DEFPUSHBUTTON; }

// The push button Enter would press, which a person sees by its heavy
// border: the focused push button, else the dialog's default one.
bool ShowsDefault(const Window& button) {
  const Window* f = TheWindows().Get(TheWindows().focus);
  if (f && f->parent == button.parent && IsPushButton(*f)) return f->handle == button.handle;
  return ButtonStyle(button) == BS_DEFPUSHBUTTON;
}

int TextWidthOf(const std::string& text) {
  std::string u = Utf8Of(text.data(), static_cast<int>(text.size()));
  return static_cast<int>(fl_width(u.c_str(), static_cast<int>(u.size())) + 0.5);
}

// The text at the baseline, its mnemonic underlined; the font and colour
// are set.
void DrawShown(const ShownLabel& l, int x, int base) {
  std::string u = Utf8Of(l.text.data(), static_cast<int>(l.text.size()));
  fl_draw(u.c_str(), static_cast<int>(u.size()), x, base);
  if (l.underline < 0) return;
  int ux = x + TextWidthOf(l.text.substr(0, static_cast<size_t>(l.underline)));
  int uw = TextWidthOf(l.text.substr(static_cast<size_t>(l.underline), 1));
  if (uw > 0) fl_xyline(ux, base + 1, ux + uw - 1);
}

// Grayed text is etched: a highlight copy under a gray one.
void DrawLabel(const ShownLabel& l, int x, int base, bool enabled, Fl_Color color) {
  if (!enabled) {
    fl_color(Sys(COLOR_BTNHIGHLIGHT));
    DrawShown(l, x + 1, base + 1);
    color = Sys(COLOR_GRAYTEXT);
  }
  fl_color(color);
  DrawShown(l, x, base);
}

// The baseline that centres one line of text in a height.
int CentredBase(int y, int h) { return y + (h - fl_height()) / 2 + fl_height() - fl_descent(); }

void FocusRect(int x, int y, int w, int h) {
  fl_color(FL_BLACK);
  fl_line_style(FL_DOT);
  fl_rect(x, y, w, h);
  fl_line_style(FL_SOLID);
}

void SetFont(const Window& w) {
  Face f = FaceOf(w.font);
  fl_font(f.font, f.size);
}

}  // namespace

ControlWidget::ControlWidget(Waiter& waiter, HWND hwnd) : Fl_Widget(0, 0, 1, 1), waiter_(waiter), hwnd_(hwnd) {
  // The model keeps the focus; the toolkit's would only get in the way.
  clear_visible_focus();
  SyncGeometry();
}

void ControlWidget::SyncGeometry() {
  const Window* w = TheWindows().Get(hwnd_);
  if (!w) return;
  resize(w->x, w->y, std::max(1, w->w), std::max(1, w->h));
  if (w->visible) show();
  else hide();
}

void ControlWidget::draw() {
  const Window* w = TheWindows().Get(hwnd_);
  if (!w || !w->visible) return;
  fl_push_clip(x(), y(), this->w(), h());
  SetFont(*w);
  switch (w->kind) {
    case ControlKind::Button:
      if (IsPushButton(*w)) DrawPushButton(*w);
      else DrawCheckBox(*w);
      break;
    case ControlKind::Edit:
      DrawEdit(*w);
      break;
    default:
      DrawStatic(*w);
      break;
  }
  fl_pop_clip();
}

void ControlWidget::DrawPushButton(const Window& w) {
  int X = x(), Y = y(), W = this->w(), H = h();
  // The black frame with its corners cut, doubled on the default button.
  bool heavy = ShowsDefault(w);
  bool down = pressed_ || w.pushed;
  DrawButtonFace(X, Y, W, H, heavy, down);

  ShownLabel l = ShowLabel(w.title);
  int tw = TextWidthOf(l.text);
  int shift = down ? 1 : 0;
  int tx = X + (W - tw) / 2 + shift;
  int base = CentredBase(Y, H) + shift;
  DrawLabel(l, tx, base, w.enabled, Sys(COLOR_BTNTEXT));
  if (TheWindows().focus == hwnd_ && w.enabled)
    FocusRect(tx - 3, base - (fl_height() - fl_descent()) - 1, tw + 6, fl_height() + 2);
}

void ControlWidget::DrawCheckBox(const Window& w) {
  int X = x(), Y = y(), H = h();
  fl_color(Sys(COLOR_BTNFACE));
  fl_rectf(X, Y, this->w(), H);
  int by = Y + (H - CheckSize()) / 2;
  Fl_Color inside = w.enabled && !pressed_ && !w.pushed ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE);
  fl_draw_box(FL_DOWN_BOX, X, by, CheckSize(), CheckSize(), inside);
  if (w.check) {
    // A tick three pixels thick.
    fl_color(w.enabled ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_GRAYTEXT));
    for (int t = 0; t < 3; ++t) {
      fl_line(X + Px(3), by + Px(5) + t, X + Px(5), by + Px(7) + t);
      fl_line(X + Px(5), by + Px(7) + t, X + Px(9), by + Px(3) + t);
    }
  }
  ShownLabel l = ShowLabel(w.title);
  int tx = X + CheckSize() + CheckGap();
  int base = CentredBase(Y, H);
  DrawLabel(l, tx, base, w.enabled, Sys(COLOR_BTNTEXT));
  if (TheWindows().focus == hwnd_ && w.enabled)
    FocusRect(tx - 2, base - (fl_height() - fl_descent()) - 1, TextWidthOf(l.text) + 4, fl_height() + 2);
}

// The model says where the text starts, what is selected and where the
// caret is; the widths are the model's, so a click lands where it shows.
void ControlWidget::DrawEdit(const Window& w) {
  int X = x(), Y = y(), W = this->w(), H = h();
  // A grayed box shows the dialog's face behind its gray text.
  fl_draw_box(FL_DOWN_BOX, X, Y, W, H, w.enabled ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE));
  int tx = X + kEditMargin - EditScrollPixels(w);
  int base = CentredBase(Y, H);
  int top = base - (fl_height() - fl_descent());
  bool focused = TheWindows().focus == hwnd_ && w.enabled;
  int len = static_cast<int>(w.title.size());
  int s = focused ? EditSelectionStart(w) : 0, e = focused ? EditSelectionEnd(w) : 0;
  auto at = [&](int i) { return tx + EditTextWidth(w, 0, i); };
  auto part = [&](int from, int to, Fl_Color color) {
    if (to <= from) return;
    std::string u = Utf8Of(w.title.data() + from, to - from);
    fl_color(color);
    fl_draw(u.c_str(), static_cast<int>(u.size()), at(from), base);
  };
  fl_push_clip(X + 2, Y + 2, W - 4, H - 4);
  Fl_Color text = w.enabled ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_GRAYTEXT);
  part(0, s, text);
  if (e > s) {
    fl_color(Sys(COLOR_HIGHLIGHT));
    fl_rectf(at(s), top, at(e) - at(s), fl_height());
    part(s, e, Sys(COLOR_HIGHLIGHTTEXT));
  }
  part(e, len, text);
  if (focused && e == s) {
    fl_color(Sys(COLOR_WINDOWTEXT));
    fl_yxline(at(w.edit.caret), top, top + fl_height() - 1);
  }
  fl_pop_clip();
}

void ControlWidget::DrawStatic(const Window& w) {
  int X = x(), Y = y(), W = this->w(), H = h();
  switch (w.style & 0x0F) {
    case SS_ICON:
      // An icon shows at its own size in the middle of its place, the
      // controls under it through its clear pixels.
      LoadIcon(w);
      if (icon_) icon_->draw(X + (W - icon_->w()) / 2, Y + (H - icon_->h()) / 2);
      return;
    case SS_BLACKRECT:
      fl_color(Sys(COLOR_WINDOWFRAME));
      fl_rectf(X, Y, W, H);
      return;
    default:
      break;
  }
  fl_color(Sys(COLOR_BTNFACE));
  fl_rectf(X, Y, W, H);
  ShownLabel l;
  if (w.style & kNoPrefix) l.text = w.title;
  else l = ShowLabel(w.title);
  int tw = TextWidthOf(l.text);
  int tx = X;
  if ((w.style & 0x0F) == SS_CENTER) tx = X + (W - tw) / 2;
  else if ((w.style & 0x0F) == SS_RIGHT) tx = X + W - tw;
  DrawLabel(l, tx, Y + fl_height() - fl_descent(), w.enabled, Sys(COLOR_WINDOWTEXT));
}

void ControlWidget::LoadIcon(const Window& w) {
  if (icon_ && icon_handle_ == w.icon) return;
  icon_.reset();
  icon_handle_ = w.icon;
  const ICONRES16* res = IconResource(w.icon);
  if (!res) return;
  icon_pixels_ = IconPixels(*res);
  if (!icon_pixels_.empty()) icon_ = std::make_unique<Fl_RGB_Image>(icon_pixels_.data(), res->width, res->height, 4);
}

bool ControlWidget::Clickable() const {
  const Window* w = TheWindows().Get(hwnd_);
  return w && w->visible && (w->kind == ControlKind::Button || w->kind == ControlKind::Edit);
}

unsigned ControlWidget::Mods() {
  unsigned mods = 0;
  if (Fl::event_state(FL_SHIFT)) mods |= input::kModShift;
  if (Fl::event_state(FL_CTRL)) mods |= input::kModCtrl;
  return mods;
}

int ControlWidget::EditMouse(int event) {
  int px = Fl::event_x() - x(), py = Fl::event_y() - y();
  switch (event) {
    case FL_PUSH:
      if (Fl::event_button() == FL_MIDDLE_MOUSE) {
        // The primary selection comes from the screen first.
        if (auto* d = dynamic_cast<DialogWindow*>(window())) d->PastePrimary(hwnd_, px, py);
        return 1;
      }
      if (Fl::event_button() != FL_LEFT_MOUSE) return 1;
      input::ButtonDown(hwnd_, px, py, Mods(), Fl::event_clicks() > 0 ? 2 : 1);
      break;
    case FL_DRAG:
      if (!(Fl::event_state() & FL_BUTTON1)) return 1;
      input::ButtonDrag(hwnd_, px, py);
      break;
    case FL_RELEASE:
      if (Fl::event_button() != FL_LEFT_MOUSE) return 1;
      input::ButtonUp(hwnd_, px, py);
      break;
    default:
      return 0;
  }
  waiter_.Nudge();
  return 1;
}

int ControlWidget::handle(int event) {
  const Window* model = TheWindows().Get(hwnd_);
  if (model && model->kind == ControlKind::Edit && model->visible && model->enabled &&
      (event == FL_PUSH || event == FL_DRAG || event == FL_RELEASE))
    return EditMouse(event);
  switch (event) {
    case FL_ENTER:
    case FL_LEAVE:
      // An edit box shows the text cursor while the pointer is over it.
      if (model && model->kind == ControlKind::Edit && window())
        window()->cursor(event == FL_ENTER ? FL_CURSOR_INSERT : FL_CURSOR_DEFAULT);
      return 1;
    case FL_PUSH: {
      if (!Clickable()) return 0;
      const Window* w = TheWindows().Get(hwnd_);
      if (!w->enabled || w->kind == ControlKind::Edit) return 1;
      armed_ = true;
      pressed_ = true;
      redraw();
      return 1;
    }
    case FL_DRAG: {
      bool in = Fl::event_inside(this) != 0;
      if (armed_ && in != pressed_) {
        pressed_ = in;
        redraw();
      }
      return 1;
    }
    case FL_RELEASE: {
      // A button acts when the mouse lets go over it, as a person expects.
      bool click = armed_ && Fl::event_inside(this);
      armed_ = false;
      pressed_ = false;
      redraw();
      if (click) {
        input::Click(hwnd_);
        waiter_.Nudge();
      }
      return 1;
    }
    default:
      return Fl_Widget::handle(event);
  }
}

}  // namespace w16::fltk
