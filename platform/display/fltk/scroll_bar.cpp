/*
 * Turns mouse actions on a vertical bar into scroll codes for the window behind hwnd_, and paints
 * the bar from that window's range. A press fixes pressed_, drags move pointer_, and a timer
 * repeats arrows and pages until Stop clears the press. The scroll position is never written here:
 * Report posts a request and wakes the waiter, and the next Geometry call reads whatever the
 * program has set by then.
 */
#include "display/fltk/scroll_bar.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "display/fltk/fonts.h"
#include "display/fltk/waiter.h"
#include "user/input.h"
#include "user/window.h"

namespace w16::fltk {
namespace {

// In seconds: the first repeat comes 0.4 s after the press, later ones 20 times a second.
constexpr double kFirstRepeat = 0.4;
constexpr double kNextRepeat = 0.05;

bool Repeats(ScrollPart p) { return p != ScrollPart::Nowhere && p != ScrollPart::Thumb; }

int CodeOf(ScrollPart p) {
  switch (p) {
    case ScrollPart::LineUp: return SB_LINEUP;
    case ScrollPart::LineDown: return SB_LINEDOWN;
    case ScrollPart::PageUp: return SB_PAGEUP;
    case ScrollPart::PageDown: return SB_PAGEDOWN;
    default: return -1;
  }
}

}  // namespace

ScrollBar::ScrollBar(Waiter& waiter, HWND hwnd, int x, int y, int w, int h)
    : Fl_Widget(x, y, w, h), waiter_(waiter), hwnd_(hwnd) {
  // A click on the bar leaves the keyboard focus where it was.
  clear_visible_focus();
}

// The timer holds a bare pointer to this object, so it must not outlive it.
ScrollBar::~ScrollBar() { Fl::remove_timeout(RepeatCb, this); }

ScrollGeometry ScrollBar::Geometry() const {
  ScrollGeometry g;
  g.length = h();
  g.breadth = w();
  // With no such window the range stays 0 to 0, which counts as disabled: no thumb, no hits.
  if (const Window* win = TheWindows().Get(hwnd_)) {
    g.min = win->vscroll.min;
    g.max = win->vscroll.max;
    g.pos = win->vscroll.pos;
  }
  return g;
}

void ScrollBar::Report(int code, int pos) {
  input::Scroll(hwnd_, code, pos);
  waiter_.Nudge();
}

void ScrollBar::DrawArrow(int top, bool up, bool pressed, bool enabled) {
  int side = w();
  int len = Geometry().Arrow();
  fl_draw_box(pressed ? FL_THIN_DOWN_BOX : FL_UP_BOX, x(), top, side, len, ColorOf(GetSysColor(COLOR_BTNFACE)));
  int cx = x() + side / 2 + (pressed ? 1 : 0);
  int cy = top + len / 2 + (pressed ? 1 : 0);
  // For a bar 16 wide, half is 4: a triangle 8 pixels across and 6 high, centred on cx, cy.
  int half = std::max(2, side / 4);
  fl_color(enabled ? ColorOf(GetSysColor(COLOR_BTNTEXT)) : ColorOf(GetSysColor(COLOR_GRAYTEXT)));
  int tip = up ? cy - half / 2 - 1 : cy + half / 2 + 1;
  int base = up ? cy + half / 2 + 1 : cy - half / 2 - 1;
  fl_polygon(cx, tip, cx - half, base, cx + half, base);
}

void ScrollBar::draw() {
  ScrollGeometry g = Geometry();
  bool enabled = g.Enabled();
  // The trough a shade lighter than the scroll bar colour, so the thumb,
  // a button of that colour, stands out from it.
  fl_rectf(x(), y(), w(), h(), fl_color_average(ColorOf(GetSysColor(COLOR_SCROLLBAR)), FL_WHITE, 0.5f));
  // An arrow looks pressed only while the pointer is still over it; sliding off raises it again
  // though the press goes on.
  DrawArrow(y(), true, pressed_ == ScrollPart::LineUp && g.Hit(pointer_) == ScrollPart::LineUp, enabled);
  DrawArrow(y() + h() - g.Arrow(), false, pressed_ == ScrollPart::LineDown && g.Hit(pointer_) == ScrollPart::LineDown,
            enabled);
  if (g.Thumb() > 0) {
    // A page held down darkens the trough between the thumb and the pointer.
    int top = pressed_ == ScrollPart::Thumb ? drag_top_ : g.ThumbTop();
    if (pressed_ == ScrollPart::PageUp && g.Hit(pointer_) == ScrollPart::PageUp)
      fl_rectf(x(), y() + g.TroughStart(), w(), top - g.TroughStart(), FL_DARK3);
    if (pressed_ == ScrollPart::PageDown && g.Hit(pointer_) == ScrollPart::PageDown)
      fl_rectf(x(), y() + top + g.Thumb(), w(), g.TroughStart() + g.TroughLength() - top - g.Thumb(), FL_DARK3);
    fl_draw_box(FL_UP_BOX, x(), y() + top, w(), g.Thumb(), ColorOf(GetSysColor(COLOR_BTNFACE)));
  }
  fl_color(ColorOf(GetSysColor(COLOR_WINDOWFRAME)));
  fl_yxline(x(), y(), y() + h() - 1);
}

int ScrollBar::handle(int event) {
  switch (event) {
    case FL_PUSH: {
      if (Fl::event_button() != FL_LEFT_MOUSE) return 1;
      ScrollGeometry g = Geometry();
      pointer_ = Fl::event_y() - y();
      ScrollPart part = g.Hit(pointer_);
      if (part == ScrollPart::Nowhere) return 1;
      pressed_ = part;
      if (part == ScrollPart::Thumb) {
        drag_top_ = g.ThumbTop();
        // Keeps the grabbed spot under the pointer: thumb top 40, press at 46 gives 6, so a drag
        // to 60 puts the top at 54.
        grab_offset_ = pointer_ - drag_top_;
        // Starts at the current position, so a release without movement reports that same
        // position.
        drag_pos_ = g.pos;
      } else {
        Report(CodeOf(part));
        Fl::add_timeout(kFirstRepeat, RepeatCb, this);
      }
      redraw();
      return 1;
    }
    case FL_DRAG: {
      if (pressed_ == ScrollPart::Nowhere) return 1;
      pointer_ = Fl::event_y() - y();
      if (pressed_ == ScrollPart::Thumb) {
        ScrollGeometry g = Geometry();
        drag_top_ = std::clamp(pointer_ - grab_offset_, g.TroughStart(), g.TroughStart() + g.Travel());
        int pos = g.PosForThumbTop(drag_top_);
        // Several pixels can map to one position; only a change is reported.
        if (pos != drag_pos_) {
          drag_pos_ = pos;
          Report(SB_THUMBTRACK, pos);
        }
      }
      redraw();
      return 1;
    }
    case FL_RELEASE: {
      if (pressed_ == ScrollPart::Nowhere) return 1;
      ScrollPart was = pressed_;
      // Stop clears pressed_, hence the copy in was; the timer is gone before the final reports go
      // out.
      Stop();
      if (was == ScrollPart::Thumb) Report(SB_THUMBPOSITION, drag_pos_);
      Report(SB_ENDSCROLL);
      return 1;
    }
    case FL_HIDE:
    case FL_DEACTIVATE:
      // Ends the press here, so that a hidden or inactive bar does not go on repeating.
      Stop();
      return Fl_Widget::handle(event);
    default:
      return Fl_Widget::handle(event);
  }
}

void ScrollBar::Stop() {
  Fl::remove_timeout(RepeatCb, this);
  pressed_ = ScrollPart::Nowhere;
  redraw();
}

void ScrollBar::RepeatCb(void* self) { static_cast<ScrollBar*>(self)->Repeat(); }

// Held down, an arrow or the trough repeats; the trough only while the
// thumb has not yet reached the pointer.
void ScrollBar::Repeat() {
  if (!Repeats(pressed_)) return;
  ScrollGeometry g = Geometry();
  // The program may have emptied the range while the button was held.
  if (!g.Enabled()) {
    Stop();
    return;
  }
  // Once the thumb arrives under the pointer, Hit gives Thumb and paging pauses. The timer runs
  // on, so moving the pointer further along resumes it.
  if (g.Hit(pointer_) == pressed_) Report(CodeOf(pressed_));
  redraw();
  Fl::repeat_timeout(kNextRepeat, RepeatCb, this);
}

}  // namespace w16::fltk
