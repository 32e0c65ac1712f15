// One control of a dialog on the screen: an edit box, a push button, a
// check box or a static (text, icon, black rectangle), drawn with the 3-D
// look from the model's text, check, enabled state and focus. The model
// owns all of that; a click only tells the platform.
#pragma once

#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Widget.H>

#include <memory>
#include <vector>

#include "w16types.h"

namespace w16 {
struct Window;
}

namespace w16::fltk {

class Waiter;

class ControlWidget : public Fl_Widget {
 public:
  ControlWidget(Waiter& waiter, HWND hwnd);

  HWND Handle() const { return hwnd_; }
  // Place and size from the model.
  void SyncGeometry();
  void draw() override;
  int handle(int event) override;

 private:
  void DrawPushButton(const Window& w);
  void DrawCheckBox(const Window& w);
  void DrawEdit(const Window& w);
  void DrawStatic(const Window& w);
  void LoadIcon(const Window& w);
  bool Clickable() const;
  // An edit box takes the mouse: the model places the caret and selects.
  int EditMouse(int event);
  static unsigned Mods();

  Waiter& waiter_;
  HWND hwnd_;
  bool armed_ = false;    // the mouse went down on this enabled button
  bool pressed_ = false;  // ... and is over it now
  HICON icon_handle_ = 0;
  std::vector<unsigned char> icon_pixels_;
  std::unique_ptr<Fl_RGB_Image> icon_;
};

}  // namespace w16::fltk
