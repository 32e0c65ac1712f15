#include "display/fltk/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "display/fltk/fonts.h"
#include "display/fltk/waiter.h"

namespace w16::fltk {
namespace {

constexpr int kMargin = 14;
constexpr int kIcon = 32;
constexpr int kButtonW = 80;
constexpr int kButtonH = 26;
constexpr int kGap = 10;

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') lines.emplace_back();
    else if (c != '\r') lines.back() += c;
  }
  return lines;
}

// The box's icon, drawn from simple shapes.
void DrawIcon(UINT style, int x, int y) {
  int cx = x + kIcon / 2, cy = y + kIcon / 2;
  auto glyph = [&](const char* s, Fl_Color c, int size) {
    fl_font(FL_TIMES_BOLD, size);
    fl_color(c);
    fl_draw(s, x, y + 2, kIcon, kIcon, FL_ALIGN_CENTER);
  };
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
      fl_color(FL_RED);
      fl_pie(x, y, kIcon, kIcon, 0, 360);
      fl_color(FL_WHITE);
      fl_line_style(FL_SOLID | FL_CAP_ROUND, 4);
      fl_line(cx - 7, cy - 7, cx + 7, cy + 7);
      fl_line(cx - 7, cy + 7, cx + 7, cy - 7);
      fl_line_style(0);
      break;
    case MB_ICONEXCLAMATION:
      fl_color(FL_YELLOW);
      fl_polygon(cx, y + 1, x + kIcon - 1, y + kIcon - 2, x + 1, y + kIcon - 2);
      fl_color(FL_BLACK);
      fl_loop(cx, y + 1, x + kIcon - 1, y + kIcon - 2, x + 1, y + kIcon - 2);
      glyph("!", FL_BLACK, 20);
      break;
    case MB_ICONQUESTION:
    case MB_ICONASTERISK:
      fl_color(FL_WHITE);
      fl_pie(x, y, kIcon, kIcon, 0, 360);
      fl_color(FL_BLACK);
      fl_arc(x, y, kIcon, kIcon, 0, 360);
      glyph((style & MB_ICONMASK) == MB_ICONQUESTION ? "?" : "i", FL_BLUE, 22);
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
    int tx = x() + (icon ? kIcon + kMargin : 0);
    int ty = y() + (icon && static_cast<int>(lines_.size()) * fl_height() < kIcon
                        ? (kIcon - static_cast<int>(lines_.size()) * fl_height()) / 2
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

MessageBoxWindow::MessageBoxWindow(BoxModel& box, Waiter& waiter, int ox, int oy, int ow, int oh)
    : Fl_Window(0, 0, 100, 100), box_(box), waiter_(waiter), title_(box.title) {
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
  int face_w = (icon ? kIcon + kMargin : 0) + text_w;
  int face_h = std::max(icon ? kIcon : 0, text_h);
  int n = static_cast<int>(box.buttons.size());
  int buttons_w = n * kButtonW + (n - 1) * kGap;
  int W = std::max({face_w, buttons_w, 160}) + 2 * kMargin;
  int H = kMargin + face_h + kMargin + kButtonH + kMargin;

  new BoxFace(box.style, lines, kMargin, kMargin, face_w, face_h);
  int bx = (W - buttons_w) / 2;
  int by = kMargin + face_h + kMargin;
  labels_.reserve(box.buttons.size());
  for (int id : box.buttons) {
    // Windows' boxes give these buttons a mnemonic; OK and Cancel have Enter and Esc.
    bool mnemonic = id == IDYES || id == IDNO || id == IDABORT || id == IDRETRY || id == IDIGNORE;
    labels_.push_back(std::string(mnemonic ? "&" : "") + ButtonText(id));
    auto* b = new Fl_Button(bx, by, kButtonW, kButtonH, labels_.back().c_str());
    b->labelsize(12);
    b->callback(ButtonCb, this);
    buttons_.emplace_back(b, id);
    bx += kButtonW + kGap;
  }
  end();

  // Over the owner's window when there is one, else in the middle of the
  // screen.
  int x = ow > 0 ? ox + (ow - W) / 2 : (Fl::w() - W) / 2;
  int y = oh > 0 ? oy + (oh - H) / 2 : (Fl::h() - H) / 3;
  resize(std::max(0, x), std::max(0, y), W, H);
  label(title_.c_str());
  xclass("Clockwell");
  callback(CloseCb, this);
  set_modal();
  show();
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
