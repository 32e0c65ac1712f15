#include "display/fltk/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "display/fltk/fonts.h"
#include "display/fltk/push_button.h"
#include "display/fltk/waiter.h"
#include "display/fltk/x11.h"

namespace w16::fltk {
namespace {

// The box's layout at 96 dpi, scaled to the screen.
int Margin() { return Px(14); }
int IconSize() { return Px(32); }
int ButtonW() { return Px(76); }
int ButtonH() { return Px(24); }
int Gap() { return Px(10); }

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') lines.emplace_back();
    else if (c != '\r') lines.back() += c;
  }
  return lines;
}

Fl_Color Sys(int index) { return ColorOf(GetSysColor(index)); }

// A bold word or letter centred on a point, in a small size.
void Glyph(const char* s, Fl_Color c, int size, int cx, int cy) {
  fl_font(FL_HELVETICA_BOLD, size);
  fl_color(c);
  int w = static_cast<int>(fl_width(s) + 0.5);
  fl_draw(s, cx - w / 2, cy + (fl_height() - fl_descent()) / 2 - 1);
}

// A disc with a black rim, as the classic icons have.
void Disc(int x, int y, Fl_Color fill) {
  fl_color(fill);
  fl_pie(x + 1, y + 1, IconSize() - 2, IconSize() - 2, 0, 360);
  fl_color(FL_BLACK);
  fl_line_style(FL_SOLID, Px(2));
  fl_arc(x + 1, y + 1, IconSize() - 2, IconSize() - 2, 0, 360);
  fl_line_style(0);
}

// The four icons in the classic style: a red stop sign that says so, a
// black exclamation mark on a yellow disc, a green question mark and a blue
// "i" on white ones.
void DrawIcon(UINT style, int x, int y) {
  int cx = x + IconSize() / 2, cy = y + IconSize() / 2;
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND: {
      const int c = Px(9);  // the cut corners of the octagon
      const int e = IconSize() - 1;
      auto octagon = [&] {
        fl_vertex(x + c, y);
        fl_vertex(x + e - c, y);
        fl_vertex(x + e, y + c);
        fl_vertex(x + e, y + e - c);
        fl_vertex(x + e - c, y + e);
        fl_vertex(x + c, y + e);
        fl_vertex(x, y + e - c);
        fl_vertex(x, y + c);
      };
      fl_color(fl_rgb_color(255, 0, 0));
      fl_begin_polygon();
      octagon();
      fl_end_polygon();
      fl_color(FL_BLACK);
      fl_begin_loop();
      octagon();
      fl_end_loop();
      Glyph("STOP", FL_WHITE, Px(9), cx, cy);
      break;
    }
    case MB_ICONEXCLAMATION:
      Disc(x, y, fl_rgb_color(255, 255, 0));
      Glyph("!", FL_BLACK, Px(22), cx, cy);
      break;
    case MB_ICONQUESTION:
      Disc(x, y, FL_WHITE);
      Glyph("?", fl_rgb_color(0, 128, 0), Px(22), cx, cy);
      break;
    case MB_ICONASTERISK:
      Disc(x, y, FL_WHITE);
      Glyph("i", fl_rgb_color(0, 0, 255), Px(22), cx, cy);
      break;
    default:
      break;
  }
}

class BoxFace : public Fl_Widget {
 public:
  BoxFace(UINT style, std::vector<std::string> lines, int x, int y, int w, int h)
      : Fl_Widget(x, y, w, h), style_(style), lines_(std::move(lines)) {}

  void draw() override {
    bool icon = (style_ & MB_ICONMASK) != 0;
    if (icon) DrawIcon(style_, x(), y());
    Face f = FaceOf(ANSI_VAR_FONT);
    fl_font(f.font, f.size);
    fl_color(FL_BLACK);
    int tx = x() + (icon ? IconSize() + Margin() : 0);
    int ty = y() + (icon && static_cast<int>(lines_.size()) * fl_height() < IconSize()
                        ? (IconSize() - static_cast<int>(lines_.size()) * fl_height()) / 2
                        : 0);
    for (const std::string& line : lines_) {
      std::string u = Utf8Of(line.data(), static_cast<int>(line.size()));
      fl_draw(u.c_str(), static_cast<int>(u.size()), tx, ty + fl_height() - fl_descent());
      ty += fl_height();
    }
  }

 private:
  UINT style_;
  std::vector<std::string> lines_;
};

}  // namespace

MessageBoxWindow::MessageBoxWindow(BoxModel& box, Waiter& waiter, Fl_Window* owner)
    : Fl_Window(0, 0, 100, 100), box_(box), waiter_(waiter) {
  std::vector<std::string> lines = LinesOf(box.text);
  Face f = FaceOf(ANSI_VAR_FONT);
  fl_font(f.font, f.size);
  int text_w = 0;
  for (const std::string& l : lines) {
    std::string u = Utf8Of(l.data(), static_cast<int>(l.size()));
    text_w = std::max(text_w, static_cast<int>(fl_width(u.c_str(), static_cast<int>(u.size()))) + 1);
  }
  int text_h = static_cast<int>(lines.size()) * fl_height();
  bool icon = (box.style & MB_ICONMASK) != 0;
  int face_w = (icon ? IconSize() + Margin() : 0) + text_w;
  int face_h = std::max(icon ? IconSize() : 0, text_h);
  int n = static_cast<int>(box.buttons.size());
  int buttons_w = n * ButtonW() + (n - 1) * Gap();
  int W = std::max({face_w, buttons_w, Px(160)}) + 2 * Margin();
  int H = Margin() + face_h + Margin() + ButtonH() + Margin();

  new BoxFace(box.style, lines, Margin(), Margin(), face_w, face_h);
  int bx = (W - buttons_w) / 2;
  int by = Margin() + face_h + Margin();
  labels_.reserve(box.buttons.size());
  for (int id : box.buttons) {
    // Windows' boxes give these buttons a mnemonic; OK and Cancel have Enter and Esc.
    bool mnemonic = id == IDYES || id == IDNO || id == IDABORT || id == IDRETRY || id == IDIGNORE;
    labels_.push_back(std::string(mnemonic ? "&" : "") + ButtonText(id));
    auto* b = new PushButton(bx, by, ButtonW(), ButtonH(), labels_.back().c_str());
    b->callback(ButtonCb, this);
    buttons_.emplace_back(b, id);
    bx += ButtonW() + Gap();
  }
  end();

  // Over the owner's window when there is one, else in the middle of the
  // screen.
  int x = owner ? owner->x() + (owner->w() - W) / 2 : (Fl::w() - W) / 2;
  int y = owner ? owner->y() + (owner->h() - H) / 2 : (Fl::h() - H) / 3;
  resize(std::max(0, std::min(x, Fl::w() - W)), std::max(0, std::min(y, Fl::h() - H)), W, H);
  SetCaption(this, box.title, &title_);
  xclass("Clockwell");
  callback(CloseCb, this);
  color(Sys(COLOR_BTNFACE));
  set_modal();
  ShowAsDialog(this, owner);
  for (auto& [b, id] : buttons_)
    if (id == box.default_button) b->take_focus();
}

int MessageBoxWindow::EscapeAnswer() const {
  const auto& b = box_.buttons;
  if (std::find(b.begin(), b.end(), IDCANCEL) != b.end()) return IDCANCEL;
  if (b.size() == 1 && b[0] == IDOK) return IDOK;
  return 0;
}

int MessageBoxWindow::handle(int event) {
  if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
    int key = Fl::event_key();
    // Enter presses the button that has the focus, as a person expects;
    // the toolkit would give it to a return button instead.
    if (key == FL_Enter || key == FL_KP_Enter) {
      int id = box_.default_button;
      for (auto& [b, bid] : buttons_)
        if (Fl::focus() == b) id = bid;
      Answer(id);
      return 1;
    }
    if (key == FL_Escape) {
      if (int id = EscapeAnswer()) Answer(id);
      return 1;
    }
  }
  return Fl_Window::handle(event);
}

void MessageBoxWindow::Answer(int id) {
  if (!AnswerBox(box_, id)) return;
  // The nested loop waits for a message: one that does nothing wakes it to
  // see the answer.
  PostMessage(0, WM_NULL, 0, 0);
  waiter_.Nudge();
}

void MessageBoxWindow::ButtonCb(Fl_Widget* w, void* self) {
  auto* box = static_cast<MessageBoxWindow*>(self);
  for (auto& [b, id] : box->buttons_)
    if (b == w) box->Answer(id);
}

void MessageBoxWindow::CloseCb(Fl_Widget*, void* self) {
  auto* box = static_cast<MessageBoxWindow*>(self);
  if (int id = box->EscapeAnswer()) box->Answer(id);
}

}  // namespace w16::fltk
