// A dialog of the model: a window of the dialog face holding its controls,
// modal to its owner while the platform's own nested loop runs. Keys go to
// the model's focused control, which does the dialog keyboard (Tab order,
// Enter, Esc, mnemonics); the toolkit's own keyboard handling is kept out.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <map>
#include <string>
#include <vector>

#include "w16types.h"

namespace w16::fltk {

class Waiter;
class ControlWidget;
class MenuPopup;

class DialogWindow : public Fl_Double_Window {
 public:
  DialogWindow(Waiter& waiter, HWND hwnd);
  ~DialogWindow() override;

  HWND Handle() const { return hwnd_; }
  bool Holds(HWND control) const { return controls_.count(control) != 0; }
  void AddControl(HWND control);
  void RemoveControl(HWND control);
  void SyncControl(HWND control);
  void SyncControlGeometry(HWND control);
  void SyncCaption();
  void SyncGeometry();
  // The dialog's system menu (Alt+Space) dropped down, moved or put away.
  void SyncMenu();
  // Shows or hides the window as the model says; a dialog that shows goes
  // over its owner's client area, whose corner on the screen is given, as
  // a dialog window of the owner's (null: none on the screen).
  void SyncShown(int client_x, int client_y, Fl_Window* owner);

  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;
  // A middle click on an edit box: the screen's primary selection is
  // fetched, then the model pastes it there.
  void PastePrimary(HWND control, int x, int y);

 private:
  // A paste waiting for the screen's selection to arrive.
  struct Pending {
    HWND target = 0;
    bool primary = false;
    UINT vk = 0;        // the key that pastes the clipboard
    unsigned mods = 0;
    int x = 0, y = 0;   // where the middle click was
  };

  struct KeyEvent {
    bool up = false;
    UINT vk = 0;
    unsigned mods = 0;
    std::string text;  // UTF-8, what the key types
  };

  int Key();
  int KeyUp();
  void Deliver(const KeyEvent& k);
  int Pasted();
  void ReplayHeld();
  static void GiveUpPaste(void* data);
  bool PasteKey(HWND target, UINT vk, unsigned mods) const;
  HWND KeyTarget() const;
  static void CloseCb(Fl_Widget* w, void*);

  Waiter& waiter_;
  HWND hwnd_;
  std::string caption_;
  std::map<HWND, ControlWidget*> controls_;  // the window's children, owned by it
  int client_x_ = 0, client_y_ = 0;         // the owner's client area on the screen
  Pending pending_;
  MenuPopup* popup_ = nullptr;  // made when the system menu first drops down
  bool syncing_ = false;        // our own placing, not the window manager's
  std::vector<KeyEvent> held_;  // keys that came while a paste waited
};

}  // namespace w16::fltk
