/*
 * Draws the menu bar and its popup from the menu model, and turns pointer events into calls that
 * change that model. Neither widget stores a selection: both ask TrackedMenu() when they draw, and
 * MenuBar::Sync() shows, moves or hides the popup to match. While the popup is down it holds the
 * toolkit's grab, so events over the bar reach the popup first and go back to the bar through
 * PopupOwner. Drawing and hit-testing must use the same font and Geometry(), or clicks would miss
 * what is seen.
 */
#include "display/fltk/menu_bar.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <utility>

#include "display/fltk/fonts.h"
#include "display/fltk/frame_window.h"
#include "display/fltk/waiter.h"
#include "user/input.h"
#include "user/menu_tracking.h"
#include "user/window.h"

namespace w16::fltk {
namespace {

Fl_Color Sys(int index) { return ColorOf(GetSysColor(index)); }

void MenuFont() {
  Face face = FaceOf(ANSI_VAR_FONT);
  fl_font(face.font, face.size);
}

// The menus' layout at 96 dpi, scaled to the screen.
MenuGeometry Geometry() {
  MenuGeometry g;
  // The border is left out of the scaling: it stays one pixel, like the frame that draw() puts
  // round the popup.
  for (int* v : {&g.bar_margin, &g.title_pad, &g.row, &g.line_row, &g.check_room, &g.right_room, &g.accel_gap})
    *v = Px(*v);
  return g;
}

// The baseline of a line of text centred in a row.
int Baseline(int top, int height) { return top + (height - fl_height()) / 2 + fl_height() - fl_descent(); }

// The check mark of a checked item, in the text's colour.
void DrawCheck(int x, int top, int height) {
  int mid = top + height / 2;
  fl_line_style(FL_SOLID, Px(2));
  fl_line(x + Px(3), mid, x + Px(6), mid + Px(3), x + Px(12), mid - Px(4));
  // The line style is shared drawing state; without this reset the separators drawn later would be
  // thick too.
  fl_line_style(0);
}

}  // namespace

// Sets the font itself because layout also runs outside draw(). The text must have its '&' marks
// removed already. Adding 0.5 rounds to the nearest pixel: 41.6 becomes 42.
int MenuLabelWidth(const std::string& shown) {
  MenuFont();
  std::string text = Utf8Of(shown.data(), static_cast<int>(shown.size()));
  return static_cast<int>(fl_width(text.c_str(), static_cast<int>(text.size())) + 0.5);
}

void DrawMenuLabel(const std::string& label, int x, int baseline) {
  MenuFont();
  ShownLabel shown_label = ShowLabel(label);
  const std::string& shown = shown_label.text;
  int mark = shown_label.underline;
  std::string text = Utf8Of(shown.data(), static_cast<int>(shown.size()));
  fl_draw(text.c_str(), static_cast<int>(text.size()), x, baseline);
  if (mark < 0) return;
  // The mark is an index into the text before conversion, so the prefix is cut first and converted
  // while measured. For "Edit" with mark 1, the line runs from the width of "E" to the width of
  // "Ed" less one pixel.
  int left = x + MenuLabelWidth(shown.substr(0, static_cast<size_t>(mark)));
  int right = x + MenuLabelWidth(shown.substr(0, static_cast<size_t>(mark) + 1)) - 1;
  MenuFont();
  fl_xyline(left, baseline + 1, right);
}

MenuPopup::MenuPopup(PopupOwner owner, Waiter& waiter)
    : Fl_Double_Window(0, 0, 10, 10), owner_(std::move(owner)), waiter_(waiter) {
  // A new group makes itself current; without this, widgets created later would become the popup's
  // children.
  end();
  set_override();
  clear_visible_focus();
}

MenuPopup::~MenuPopup() {
  if (Fl::grab() == this) Fl::grab(nullptr);
}

void MenuPopup::Sync(bool down, int rx, int ry) {
  if (!down) {
    if (Fl::grab() == this) Fl::grab(nullptr);
    if (shown()) hide();
    return;
  }
  // Placed before it is shown, so it does not appear at its old spot first. The grab comes last,
  // when there is a window to hold it. Calling this again while the popup is down only moves it.
  Place(rx, ry);
  if (!shown()) show();
  if (Fl::grab() != this) Fl::grab(this);
}

void MenuPopup::Place(int rx, int ry) {
  box_ = LayOutPopup(TrackedPopup(), MenuLabelWidth, Geometry());
  // Keeps the popup on the screen: at rx 900, 200 wide on a screen of 1024, it moves left to 824.
  // One wider than the screen starts at 0.
  int px = std::max(0, std::min(rx, Fl::w() - box_.w));
  int py = std::max(0, std::min(ry, Fl::h() - box_.h));
  resize(px, py, box_.w, box_.h);
  redraw();
}

void MenuPopup::draw() {
  // Laid out afresh, as items may have changed since Place(). Pointer() tests against this same
  // box_.
  box_ = LayOutPopup(TrackedPopup(), MenuLabelWidth, Geometry());
  const MenuTrack& t = TrackedMenu();
  fl_rectf(0, 0, w(), h(), Sys(COLOR_MENU));
  fl_color(Sys(COLOR_WINDOWFRAME));
  fl_rect(0, 0, w(), h());
  MenuFont();
  for (size_t i = 0; i < box_.items.size(); ++i) {
    const ItemBox& b = box_.items[i];
    if (b.separator) {
      fl_color(Sys(COLOR_WINDOWFRAME));
      fl_xyline(1, b.y + b.h / 2, w() - 2);
      continue;
    }
    bool lit = static_cast<int>(i) == t.item;
    if (lit) fl_rectf(1, b.y, w() - 2, b.h, Sys(COLOR_HIGHLIGHT));
    // A grayed item is gray whether or not it is highlighted, and keeps
    // the same places for its check mark and its text as every other.
    fl_color(b.grayed ? Sys(COLOR_GRAYTEXT) : lit ? Sys(COLOR_HIGHLIGHTTEXT) : Sys(COLOR_MENUTEXT));
    if (b.checked) DrawCheck(1, b.y, b.h);
    int base = Baseline(b.y, b.h);
    DrawMenuLabel(b.label, box_.text_x, base);
    if (!b.accel.empty()) DrawMenuLabel(b.accel, box_.accel_x, base);
    if (b.popup) {
      int ax = w() - Px(10), mid = b.y + b.h / 2;
      fl_polygon(ax, mid - Px(4), ax, mid + Px(4), ax + Px(4), mid);
    }
  }
}

int MenuPopup::handle(int event) {
  switch (event) {
    case FL_PUSH:
    case FL_DRAG:
    case FL_MOVE:
    case FL_RELEASE:
      Pointer(event);
      waiter_.Nudge();
      return 1;
    case FL_KEYBOARD:
    case FL_SHORTCUT:
      return owner_.key();
    case FL_KEYUP:
      return owner_.key_up();
    case FL_ENTER:
    case FL_LEAVE:
      return 1;
    default:
      return Fl_Double_Window::handle(event);
  }
}

// While the popup is down it gets every pointer event, wherever it is.
void MenuPopup::Pointer(int event) {
  int rx = Fl::event_x_root(), ry = Fl::event_y_root();
  // The bar is asked first: a press on a title lies outside the popup and would otherwise end the
  // menu below.
  if (owner_.pointer_on_bar(event, rx, ry)) return;
  int lx = rx - x(), ly = ry - y();
  bool inside = lx >= 0 && ly >= 0 && lx < w() && ly < h();
  int item = inside ? ItemAt(box_, lx, ly) : -1;
  switch (event) {
    case FL_PUSH:
      if (!inside) EndMenu();  // a press elsewhere leaves the menu
      break;
    case FL_DRAG:
    case FL_MOVE:
      if (inside) HighlightMenuItem(item);
      break;
    case FL_RELEASE:
      // A release on a separator or outside gives -1 and leaves the menu down.
      if (item >= 0) ChooseTrackedItem(item);
      break;
    default:
      break;
  }
}

MenuBar::MenuBar(FrameWindow& frame, Waiter& waiter, HWND hwnd, int x, int y, int w, int h)
    : Fl_Widget(x, y, w, h), frame_(frame), waiter_(waiter), hwnd_(hwnd) {
  clear_visible_focus();
  Fl_Group* current = Fl_Group::current();
  // With a group current, the popup would become a child inside the frame instead of a window of
  // its own. The old group is restored afterwards so that later widgets still join it.
  Fl_Group::current(nullptr);
  popup_ = new MenuPopup(PopupOwner{[this](int event, int rx, int ry) { return PointerOnBar(event, rx, ry); },
                                     [&frame] { return frame.Key(); }, [&frame] { return frame.KeyUp(); }},
                          waiter);
  Fl_Group::current(current);
}

// The popup has no parent group to delete it, so the bar does.
MenuBar::~MenuBar() { delete popup_; }

std::vector<TitleBox> MenuBar::Titles() const {
  const Window* win = TheWindows().Get(hwnd_);
  return win ? LayOutBar(win->menu, MenuLabelWidth, Geometry()) : std::vector<TitleBox>{};
}

int MenuBar::TitleUnder(int wx, int wy) const {
  if (wy < y() || wy >= y() + h() || wx < x() || wx >= x() + w()) return -1;
  return TitleAt(Titles(), wx - x());
}

void MenuBar::draw() {
  const MenuTrack& t = TrackedMenu();
  // -1 matches no title, so nothing is lit while another window's menu or the system menu is
  // tracked.
  int selected = t.hwnd == hwnd_ && !t.system ? t.bar : -1;
  fl_rectf(x(), y(), w(), h(), Sys(COLOR_MENU));
  fl_color(Sys(COLOR_WINDOWFRAME));
  fl_xyline(x(), y() + h() - 1, x() + w() - 1);
  std::vector<TitleBox> titles = Titles();
  MenuFont();
  for (size_t i = 0; i < titles.size(); ++i) {
    const TitleBox& tb = titles[i];
    bool lit = static_cast<int>(i) == selected;
    if (lit) fl_rectf(x() + tb.x, y(), tb.w, h() - 1, Sys(COLOR_HIGHLIGHT));
    fl_color(tb.grayed ? Sys(COLOR_GRAYTEXT) : lit ? Sys(COLOR_HIGHLIGHTTEXT) : Sys(COLOR_MENUTEXT));
    DrawMenuLabel(tb.label, x() + tb.x + Geometry().title_pad, Baseline(y(), h() - 1));
  }
}

void MenuBar::Sync() {
  redraw();
  const MenuTrack& t = TrackedMenu();
  bool down = t.hwnd == hwnd_ && t.open && TrackedPopup() && frame_.shown() && frame_.visible();
  int left = 0;
  if (down && !t.system) {
    std::vector<TitleBox> titles = Titles();
    if (t.bar >= 0 && t.bar < static_cast<int>(titles.size())) left = titles[static_cast<size_t>(t.bar)].x;
  }
  // Adds up to screen coordinates: a frame at (100, 50) with a bar at (0, 0), 20 high, and a title
  // at 60 puts the popup at (160, 70). For the system menu left stays 0.
  popup_->Sync(down, frame_.x() + x() + left, frame_.y() + y() + h());
}

// A second press on the title whose popup is down closes it, as does a press on the bar beside the
// titles.
void MenuBar::PressTitle(int title) {
  const MenuTrack& t = TrackedMenu();
  if (title < 0 || (t.hwnd == hwnd_ && t.open && !t.system && t.bar == title)) EndMenu();
  else OpenMenuTitle(hwnd_, false, title, false);
}

bool MenuBar::PointerOnBar(int event, int rx, int ry) {
  int wx = rx - frame_.x(), wy = ry - frame_.y();
  // The whole strip counts as the bar's, even where no title lies. A release here is taken without
  // effect, so the popup stays down after a click on its title.
  if (wy < y() || wy >= y() + h() || wx < x() || wx >= x() + w()) return false;
  int title = TitleUnder(wx, wy);
  const MenuTrack& t = TrackedMenu();
  switch (event) {
    case FL_PUSH:
      PressTitle(title);
      break;
    case FL_MOVE:
    case FL_DRAG:
      // Sliding along the bar drops the popup under the pointer down.
      if (title >= 0 && t.hwnd == hwnd_ && t.open && (t.system || t.bar != title))
        OpenMenuTitle(hwnd_, false, title, false);
      break;
    default:
      break;
  }
  return true;
}

int MenuBar::handle(int event) {
  switch (event) {
    case FL_PUSH:
      if (!input::Accepts(hwnd_)) return 1;
      PressTitle(TitleUnder(Fl::event_x(), Fl::event_y()));
      waiter_.Nudge();
      return 1;
    case FL_RELEASE:
      // Letting go over a command on the bar itself chooses it.
      if (TrackedMenu().hwnd == hwnd_ && !TrackedMenu().open)
        ChooseBarCommand(hwnd_, TitleUnder(Fl::event_x(), Fl::event_y()));
      waiter_.Nudge();
      return 1;
    case FL_DRAG:
      return 1;
    default:
      return Fl_Widget::handle(event);
  }
}

}  // namespace w16::fltk
