// A push button drawn as the dialogs draw theirs: a black frame with cut
// corners, doubled on the focused button (the one Enter presses), a raised
// face that sinks while it is held down, and a dotted frame round the
// focused label. For the windows of the display's own (message boxes, the
// help viewer), whose buttons are not controls of the model.
#pragma once

#include <FL/Fl_Button.H>

namespace w16::fltk {

// The frame and face of a push button, for the dialogs' controls too: the
// black frame with its corners cut, doubled when `heavy` (the default or
// focused button), and a two-pixel raised face, or a sunken one when `down`.
void DrawButtonFace(int x, int y, int w, int h, bool heavy, bool down);

class PushButton : public Fl_Button {
 public:
  PushButton(int x, int y, int w, int h, const char* label) : Fl_Button(x, y, w, h, label) {}
  void draw() override;
  int handle(int event) override;
};

}  // namespace w16::fltk
