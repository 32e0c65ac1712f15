// A top-level window of the model with a caption: its menu bar, the client
// area drawn from the model's text runs, and the vertical scroll bar.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>

#include <memory>
#include <string>
#include <vector>

#include "display/fltk/x11.h"
#include "w16types.h"

namespace w16 {
struct Window;
}

namespace w16::fltk {

class Waiter;
class MenuBar;
class ScrollBar;
class ClientArea;

class FrameWindow : public Fl_Double_Window {
 public:
  FrameWindow(Waiter& waiter, HWND hwnd);
  ~FrameWindow() override;

  HWND Handle() const { return hwnd_; }
  void SyncCaption();
  void SyncGeometry();
  void SyncShown();
  void SyncMenu();
  void SyncMenuMode();
  void SyncScroll();
  void SyncClient();
  void SyncCursor(bool wait);
  // The client area's top-left corner on the screen: below the menu bar.
  void ClientOrigin(int* x, int* y) const;

  // A key while the window has the keyboard: 1 when it went to the program.
  int Key();
  int KeyUp();
  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;
  void flush() override;

 private:
  HWND KeyTarget() const;
  void SetActive(bool active);
  void Place(const w16::Window& win);
  void SetIcon();
  void ShowIcon();
  static void CloseCb(Fl_Widget* w, void*);
  static void AfterPaint(void* self);
  static std::vector<FrameWindow*>& Frames();
  static int SeenX(void* xevent, void*);
  void ScreenChanged(int change);

  Waiter& waiter_;
  HWND hwnd_;
  std::string caption_;
  MenuBar* menu_ = nullptr;
  ClientArea* client_ = nullptr;
  ScrollBar* scroll_ = nullptr;
  unsigned long icon_xid_ = 0;  // the X window whose _NET_WM_ICON holds the icon
  int icon_width_ = 0, icon_height_ = 0;
  std::vector<unsigned char> icon_pixels_;
  IconPixmaps icon_pixmaps_;
  bool active_ = false;
  bool wait_cursor_ = false;
  bool syncing_ = false;  // our own show/hide/iconize, not the person's
  int model_x_ = 0, model_y_ = 0;  // the model's place, as last shown or told
  bool painted_ = false;
};

}  // namespace w16::fltk
