#include "display/fltk/help_viewer.h"

#include <FL/Fl.H>
#include <FL/Fl_Help_View.H>

#include <algorithm>
#include <cstdio>

#include "display/fltk/fonts.h"
#include "display/fltk/help_text.h"
#include "display/fltk/push_button.h"
#include "display/fltk/x11.h"

namespace w16::fltk {
namespace {

// The viewer's layout at 96 dpi, scaled to the screen (Px): the page, the
// row of buttons above it.
constexpr int kWidth = 680;
constexpr int kHeight = 420;
constexpr int kBarH = 32;
constexpr int kButtonW = 76;
constexpr int kButtonH = 24;
// Down and to the right of the window that asked, so both stay in view.
constexpr int kOffset = 40;
// Room left on the screen for the window manager's frame and title.
constexpr int kFrameW = 16;
constexpr int kFrameH = 48;

std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

// The whole file, or false when it cannot be read.
bool ReadPage(const std::string& path, std::string* page) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  page->clear();
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) page->append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

std::string HelpMissingPage(const std::string& path) {
  std::string shown = Utf8Of(path.data(), static_cast<int>(path.size()));
  return "<html><body><p>The help file " + EscapeHtml(shown) + " cannot be opened.</p></body></html>";
}

HelpViewer::HelpViewer() : Fl_Double_Window(0, 0, Px(kWidth), Px(kHeight + kBarH)), title_("Clockwell Help") {
  color(ColorOf(GetSysColor(COLOR_BTNFACE)));
  int bar = Px(kBarH), bw = Px(kButtonW), bh = Px(kButtonH), gap = Px(6);
  int by = (bar - bh) / 2;
  contents_ = new PushButton(gap, by, bw, bh, "&Contents");
  contents_->callback(ContentsCb, this);
  back_ = new PushButton(gap + bw + gap, by, bw, bh, "&Back");
  back_->callback(BackCb, this);
  view_ = new Fl_Help_View(0, bar, Px(kWidth), Px(kHeight));
  view_->callback(MovedCb, this);
  view_->textfont(FL_HELVETICA);
  view_->textsize(static_cast<Fl_Fontsize>(Px(12)));
  Fl::scrollbar_size(Px(16));
  end();
  resizable(view_);
  SyncButtons();
  xclass("Clockwell");
  label(title_.c_str(), title_.c_str());
  // The close button, and Esc, put the viewer away; it keeps its page.
}

// A link followed moves the page: a press on the text, and the page's top
// changes before the next press. Scrolling does not count.
int HelpViewer::handle(int event) {
  if (event == FL_PUSH) {
    bool on_text = Fl::event_y() >= view_->y() && Fl::event_x() < view_->x() + view_->w() - Fl::scrollbar_size();
    pressed_at_ = on_text ? view_->topline() : -1;
  }
  if (event == FL_ENTER && FocusFollowsPointer()) take_focus();
  return Fl_Double_Window::handle(event);
}

void HelpViewer::Load(const std::string& path) {
  // A file that cannot be read gets our wording, not the toolkit's.
  std::string page;
  if (!ReadPage(path, &page)) page = HelpMissingPage(path);
  else page = KeepPunctuationWithCode(page);
  view_->value(page.c_str());
  view_->topline(0);
  history_.clear();
  pressed_at_ = -1;
  SyncButtons();
}

void HelpViewer::Followed(int from_top) {
  history_.push_back(from_top);
  SyncButtons();
}

void HelpViewer::Contents() {
  pressed_at_ = -1;
  if (view_->topline() != 0) Followed(view_->topline());
  view_->topline(0);
  view_->take_focus();
}

void HelpViewer::Back() {
  pressed_at_ = -1;
  if (history_.empty()) return;
  view_->topline(history_.back());
  history_.pop_back();
  SyncButtons();
  view_->take_focus();
}

void HelpViewer::SyncButtons() {
  if (history_.empty()) back_->deactivate();
  else back_->activate();
  back_->redraw();
}

void HelpViewer::MovedCb(Fl_Widget*, void* self) {
  auto* v = static_cast<HelpViewer*>(self);
  if (v->pressed_at_ < 0 || v->view_->topline() == v->pressed_at_) return;
  int from = v->pressed_at_;
  v->pressed_at_ = -1;
  v->Followed(from);
}

void HelpViewer::ContentsCb(Fl_Widget*, void* self) { static_cast<HelpViewer*>(self)->Contents(); }
void HelpViewer::BackCb(Fl_Widget*, void* self) { static_cast<HelpViewer*>(self)->Back(); }

void HelpViewer::Command(const std::string& path, UINT command, int near_x, int near_y) {
  if (command == HELP_QUIT) {
    hide();
    return;
  }
  Load(path);
  if (!shown()) {
    // A small screen gets a smaller viewer, whole on the screen.
    int W = std::min(Px(kWidth), Fl::w() - Px(kFrameW));
    int H = std::min(Px(kHeight + kBarH), Fl::h() - Px(kFrameH));
    int x = std::max(0, std::min(near_x + Px(kOffset), Fl::w() - W - Px(kFrameW) / 2));
    int y = std::max(0, std::min(near_y + Px(kOffset), Fl::h() - H - Px(kFrameH) / 2));
    resize(x, y, W, H);
  }
  show();
  // The viewer comes up in front with the keyboard, as a window of its own
  // would.
  take_focus();
}

}  // namespace w16::fltk
