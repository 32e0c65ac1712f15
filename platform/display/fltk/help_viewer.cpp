#include "display/fltk/help_viewer.h"

#include <FL/Fl.H>
#include <FL/Fl_Help_View.H>

#include <algorithm>
#include <cstdio>

#include "display/fltk/fonts.h"
#include "display/fltk/x11.h"

namespace w16::fltk {
namespace {

constexpr int kWidth = 680;
constexpr int kHeight = 420;
// Down and to the right of the window that asked, so both stay in view.
constexpr int kOffset = 40;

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

bool Readable(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

std::string HelpMissingPage(const std::string& path) {
  std::string shown = Utf8Of(path.data(), static_cast<int>(path.size()));
  return "<html><body><p>The help file " + EscapeHtml(shown) + " cannot be opened.</p></body></html>";
}

HelpViewer::HelpViewer() : Fl_Double_Window(0, 0, kWidth, kHeight), title_("Clockwell Help") {
  view_ = new Fl_Help_View(0, 0, kWidth, kHeight);
  view_->textfont(FL_HELVETICA);
  view_->textsize(12);
  end();
  resizable(view_);
  xclass("Clockwell");
  label(title_.c_str(), title_.c_str());
  // The close button, and Esc, put the viewer away; it keeps its page.
}

int HelpViewer::handle(int event) {
  if (event == FL_ENTER && FocusFollowsPointer()) take_focus();
  return Fl_Double_Window::handle(event);
}

void HelpViewer::Load(const std::string& path) {
  // A file the toolkit cannot read would get the toolkit's own wording.
  if (!Readable(path) || view_->load(path.c_str()) != 0) {
    std::string page = HelpMissingPage(path);
    view_->value(page.c_str());
  }
  view_->topline(0);
}

void HelpViewer::Command(const std::string& path, UINT command, int near_x, int near_y) {
  if (command == HELP_QUIT) {
    hide();
    return;
  }
  Load(path);
  if (!shown()) {
    int x = std::max(0, std::min(near_x + kOffset, Fl::w() - w()));
    int y = std::max(0, std::min(near_y + kOffset, Fl::h() - h()));
    position(x, y);
  }
  show();
  // The viewer comes up in front with the keyboard, as a window of its own
  // would.
  take_focus();
}

}  // namespace w16::fltk
