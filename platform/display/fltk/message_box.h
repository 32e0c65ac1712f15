// A message box of the model: icon, text, and its buttons in order with the
// default one focused. Modal; the platform's nested loop runs meanwhile and
// the box only hands back the answer.
#pragma once

#include <FL/Fl_Window.H>

#include <string>
#include <vector>

#include "user/msgbox.h"

class Fl_Button;

namespace w16::fltk {

class Waiter;

class MessageBoxWindow : public Fl_Window {
 public:
  // Over `owner` (a window on the screen) when there is one, as its dialog.
  MessageBoxWindow(BoxModel& box, Waiter& waiter, Fl_Window* owner);

  int handle(int event) override;

 private:
  void Answer(int id);
  // Esc, and the window manager's close button: Cancel where the box has
  // it, OK on a box with OK alone; nothing otherwise.
  int EscapeAnswer() const;
  static void ButtonCb(Fl_Widget* w, void* self);
  static void CloseCb(Fl_Widget* w, void* self);

  BoxModel& box_;
  Waiter& waiter_;
  std::string title_;
  std::vector<std::string> labels_;
  std::vector<std::pair<Fl_Button*, int>> buttons_;
};

}  // namespace w16::fltk
