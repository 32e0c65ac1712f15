// The window's vertical scroll bar. It draws the model's range and position
// and only reports what was done to it; the program moves the position.
#pragma once

#include <FL/Fl_Widget.H>

#include "display/fltk/scroll_geometry.h"
#include "w16types.h"

namespace w16::fltk {

class Waiter;

class ScrollBar : public Fl_Widget {
 public:
  ScrollBar(Waiter& waiter, HWND hwnd, int x, int y, int w, int h);
  ~ScrollBar() override;

  void draw() override;
  int handle(int event) override;

 private:
  ScrollGeometry Geometry() const;
  void Report(int code, int pos = 0);
  void Repeat();
  void Stop();
  void DrawArrow(int top, bool up, bool pressed, bool enabled);
  static void RepeatCb(void* self);

  Waiter& waiter_;
  HWND hwnd_;
  ScrollPart pressed_ = ScrollPart::Nowhere;
  int pointer_ = 0;       // offset along the bar of the latest press or drag
  int grab_offset_ = 0;   // of the pointer within the thumb being dragged
  int drag_top_ = 0;      // the thumb's top while it is dragged
  int drag_pos_ = 0;      // the position last reported while dragging
};

}  // namespace w16::fltk
