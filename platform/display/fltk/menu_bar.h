// The window's menu bar and its popup, drawn from the menu model and the
// model's menu mode (which title is selected, which popup is down, which
// item is highlighted). Input only moves that model: a press on a title
// drops its popup down, moving over items highlights them, letting go over
// one chooses it. No loop of the toolkit's own runs meanwhile, so the
// program's timers and sockets go on as they do without a menu.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Widget.H>

#include <functional>

#include "display/fltk/menu_layout.h"
#include "w16types.h"

namespace w16::fltk {

class FrameWindow;
class Waiter;

// What a popup needs of the window it drops from: the keys, and the pointer
// over the window's bar while the popup holds it (mouse events in screen
// coordinates; true when the event was the bar's).
struct PopupOwner {
  std::function<bool(int event, int root_x, int root_y)> pointer_on_bar;
  std::function<int()> key;
  std::function<int()> key_up;
};

// The popup that is down: a borderless window of its own on top of
// everything, holding the pointer and the keyboard while it is shown.
class MenuPopup : public Fl_Double_Window {
 public:
  MenuPopup(PopupOwner owner, Waiter& waiter);
  ~MenuPopup() override;

  // Shows the model's open popup with its corner at a point of the screen,
  // holding the pointer; or hides it.
  void Sync(bool down, int root_x, int root_y);
  void draw() override;
  int handle(int event) override;

 private:
  void Place(int rx, int ry);
  void Pointer(int event);

  PopupOwner owner_;
  Waiter& waiter_;
  PopupBox box_;
};

class MenuBar : public Fl_Widget {
 public:
  MenuBar(FrameWindow& frame, Waiter& waiter, HWND hwnd, int x, int y, int w, int h);
  ~MenuBar() override;

  // The menu or the menu mode changed: redraws, and drops the popup down,
  // moves or hides it.
  void Sync();
  void draw() override;
  int handle(int event) override;

  // Mouse events while the popup holds the pointer, in screen coordinates.
  // True when the event was the bar's.
  bool PointerOnBar(int event, int root_x, int root_y);

 private:
  std::vector<TitleBox> Titles() const;
  // The title under a point of the window, or -1.
  int TitleUnder(int wx, int wy) const;
  void PressTitle(int title);

  FrameWindow& frame_;
  Waiter& waiter_;
  HWND hwnd_;
  MenuPopup* popup_ = nullptr;
};

// Measures a label in the menus' face.
int MenuLabelWidth(const std::string& shown);
// Draws a label with its '&' letter underlined; `baseline` is the text's.
void DrawMenuLabel(const std::string& label, int x, int baseline);

}  // namespace w16::fltk
