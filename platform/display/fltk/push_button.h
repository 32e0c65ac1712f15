// A push button drawn as the dialogs draw theirs: a black frame with cut
// corners, doubled on the focused button (the one Enter presses), a raised
// face that sinks while it is held down, and a dotted frame round the
// focused label. For the windows of the display's own (message boxes, the
// help viewer), whose buttons are not controls of the model.
#pragma once

#include <FL/Fl_Button.H>

namespace w16::fltk {

class PushButton : public Fl_Button {
 public:
  PushButton(int x, int y, int w, int h, const char* label) : Fl_Button(x, y, w, h, label) {}
  void draw() override;
  int handle(int event) override;
};

}  // namespace w16::fltk
