#include "display/fltk/frame_window.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cctype>

#include "display/fltk/font_cache.h"
#include "display/fltk/fonts.h"
#include "display/fltk/icon_pixels.h"
#include "display/fltk/keys.h"
#include "display/fltk/menu_bar.h"
#include "display/fltk/scroll_bar.h"
#include "display/fltk/waiter.h"
#include "display/fltk/x11.h"
#include "kernel/resources.h"
#include "user/input.h"
#include "user/menu_tracking.h"
#include "user/window.h"

namespace w16::fltk {

// The client area: the window's background, then every text run the
// program drew, each on its own background, clipped to the area.
class ClientArea : public Fl_Widget {
 public:
  ClientArea(FrameWindow& frame, Waiter& waiter, HWND hwnd, int x, int y, int w, int h)
      : Fl_Widget(x, y, w, h), frame_(frame), waiter_(waiter), hwnd_(hwnd) {}

  void draw() override {
    const Window* win = TheWindows().Get(hwnd_);
    fl_push_clip(x(), y(), w(), h());
    COLORREF back = win && win->has_background ? win->background : GetSysColor(COLOR_WINDOW);
    fl_rectf(x(), y(), w(), h(), ColorOf(back));
    if (win) {
      for (const TextRun& r : win->runs) {
        fl_rectf(x() + r.x, y() + r.y, r.w, r.h, ColorOf(r.bg));
        if (r.text.empty()) continue;
        Face face = FaceOf(r.font);
        fl_font(face.font, face.size);
        fl_color(ColorOf(r.fg));
        std::string text = Utf8Of(r.text.data(), static_cast<int>(r.text.size()));
        fl_draw(text.c_str(), static_cast<int>(text.size()), x() + r.x, y() + r.y + fl_height() - fl_descent());
      }
    }
    fl_pop_clip();
  }

  int handle(int event) override {
    switch (event) {
      case FL_FOCUS:
      case FL_UNFOCUS:
        return 1;
      case FL_ENTER:
      case FL_MOVE:
      case FL_DRAG:
        input::MouseMove(hwnd_, Fl::event_x() - x(), Fl::event_y() - y());
        waiter_.Nudge();
        return 1;
      case FL_LEAVE:
        return 1;
      case FL_PUSH:
        // A click beside the menu bar leaves menu mode.
        if (TrackedMenu().hwnd == hwnd_) {
          EndMenu();
          waiter_.Nudge();
        }
        take_focus();
        return 1;
      case FL_RELEASE:
        return 1;
      case FL_KEYBOARD:
        return frame_.Key();
      case FL_KEYUP:
        return frame_.KeyUp();
      default:
        return Fl_Widget::handle(event);
    }
  }

 private:
  FrameWindow& frame_;
  Waiter& waiter_;
  HWND hwnd_;
};

FrameWindow::FrameWindow(Waiter& waiter, HWND hwnd)
    : Fl_Double_Window(0, 0, 100, 100), waiter_(waiter), hwnd_(hwnd) {
  end();
  xclass("Clockwell");
  callback(CloseCb);
  color(FL_WHITE);
  SyncCaption();
  SyncGeometry();
  SetIcon();
  if (Frames().empty()) WatchXEvents(SeenX, nullptr);
  Frames().push_back(this);
}

FrameWindow::~FrameWindow() {
  auto& all = Frames();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  if (all.empty()) UnwatchXEvents(SeenX);
  Fl::remove_timeout(AfterPaint, this);
  hide();
  FreeIconPixmaps(icon_pixmaps_);
}

std::vector<FrameWindow*>& FrameWindow::Frames() {
  static std::vector<FrameWindow*> frames;
  return frames;
}

// Minimizing and restoring are the window manager's, and a window first
// shown as an icon gets no show event from the toolkit when it is restored:
// the X events say what the screen shows. Without a window manager a window
// is on the screen as soon as it is mapped, icon hint or not.
int FrameWindow::SeenX(void* event, void*) {
  for (FrameWindow* f : Frames()) f->ScreenChanged(static_cast<int>(ScreenStateOf(event, f)));
  return 0;
}

void FrameWindow::ScreenChanged(int change) {
  auto state = static_cast<ScreenState>(change);
  const Window* win = TheWindows().Get(hwnd_);
  if (state == ScreenState::Unchanged || !win || !win->visible) return;
  if (state == ScreenState::Normal && win->minimized) input::ScreenRestored(hwnd_);
  else if (state == ScreenState::Iconic && !win->minimized) input::ScreenIconic(hwnd_);
  else return;
  waiter_.Nudge();
}

void FrameWindow::ClientOrigin(int* cx, int* cy) const {
  *cx = x();
  *cy = y() + (menu_ ? menu_->h() : 0);
}

void FrameWindow::SyncCaption() {
  const Window* win = TheWindows().Get(hwnd_);
  if (!win) return;
  // The icon's name is the caption too: left alone, the toolkit takes only
  // the text after its last '/'.
  SetCaption(this, win->title, &caption_);
}

void FrameWindow::SetIcon() {
  const Window* win = TheWindows().Get(hwnd_);
  const ICONRES16* res = win && win->cls ? IconResource(win->cls->wc.hIcon) : nullptr;
  if (!res) return;
  icon_pixels_ = IconPixels(*res);
  if (icon_pixels_.empty()) return;
  icon_width_ = res->width;
  icon_height_ = res->height;
  // WM_HINTS' pixmap (and, once shown, its mask) for the window managers
  // that read only those; the toolkit's colour icon would displace it, so
  // _NET_WM_ICON is written once the window is on the screen (SyncShown).
  icon_pixmaps_ = MakeIconPixmaps(icon_pixels_.data(), res->width, res->height);
  if (icon_pixmaps_.pixmap) icon(reinterpret_cast<const void*>(icon_pixmaps_.pixmap));
}

// The model's size is the frame's, caption included; the window manager
// draws the caption, so the window itself is that much shorter.
void FrameWindow::SyncGeometry() {
  const Window* win = TheWindows().Get(hwnd_);
  if (!win) return;
  int caption = (win->style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
  int W = std::max(1, win->w);
  int H = std::max(1, win->h - caption);
  int bar = win->menu ? GetSystemMetrics(SM_CYMENU) : 0;
  // The scroll bar takes its room only while its range is not empty.
  int sb = VScrollShown(*win) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  syncing_ = true;
  begin();
  if (bar && !menu_) menu_ = new MenuBar(*this, waiter_, hwnd_, 0, 0, W, bar);
  if (!client_) client_ = new ClientArea(*this, waiter_, hwnd_, 0, bar, W - sb, H - bar);
  if ((win->style & WS_VSCROLL) && !scroll_)
    scroll_ = new ScrollBar(waiter_, hwnd_, W - GetSystemMetrics(SM_CXVSCROLL), bar, GetSystemMetrics(SM_CXVSCROLL), H - bar);
  end();
  // Once on the screen the window stays where the window manager put it,
  // unless the program (a move from the keyboard) places it anew.
  bool moved = win->x != model_x_ || win->y != model_y_;
  model_x_ = win->x;
  model_y_ = win->y;
  if (shown()) resize(moved ? win->x : x(), moved ? win->y : y(), W, H);
  else resize(win->x, win->y, W, H);
  if (menu_) menu_->resize(0, 0, W, bar);
  client_->resize(0, bar, std::max(0, W - sb), std::max(0, H - bar));
  if (scroll_) {
    if (sb) {
      scroll_->resize(W - sb, bar, sb, std::max(0, H - bar));
      scroll_->show();
    } else {
      scroll_->hide();
    }
  }
  // No sizing border: the window keeps the size the program gives it.
  size_range(W, H, W, H);
  syncing_ = false;
  redraw();
}

// A window manager may resize the window anyway: the model takes the new
// size, the program hears WM_SIZE, and the layout follows from the model.
void FrameWindow::resize(int nx, int ny, int nw, int nh) {
  bool sized = nw != w() || nh != h();
  bool moved = nx != x() || ny != y();
  Fl_Double_Window::resize(nx, ny, nw, nh);
  if (syncing_ || !shown()) return;
  const Window* win = TheWindows().Get(hwnd_);
  if (!win || win->minimized) return;
  if (moved) {
    // Where the window manager put it is where the model has it.
    model_x_ = nx;
    model_y_ = ny;
    input::Moved(hwnd_, nx, ny);
  }
  if (!sized) return;
  int caption = (win->style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
  if (nw == win->w && nh == win->h - caption) return;
  int bar = win->menu ? GetSystemMetrics(SM_CYMENU) : 0;
  int sb = VScrollShown(*win) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  input::Resize(hwnd_, std::max(0, nw - sb), std::max(0, nh - bar));
  waiter_.Nudge();
}

void FrameWindow::flush() {
  Fl_Double_Window::flush();
  if (!painted_) {
    painted_ = true;
    Fl::add_timeout(0.0, AfterPaint, this);
  }
  FontCacheAfterPaint();
}

// What need not hold up the first paint, from the loop once the paint has
// gone to the server: the keyboard's repeats, the icon's mask (a round trip
// to read the hints) and the default cursor (the cursor theme's files).
void FrameWindow::AfterPaint(void* self) {
  auto* f = static_cast<FrameWindow*>(self);
  KeepRepeatsAsPresses();
  f->ShowIcon();
  if (f->shown()) f->cursor(f->wait_cursor_ ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
}

// The icon's mask, and its colours in _NET_WM_ICON, which the toolkit leaves
// empty on each new X window.
void FrameWindow::ShowIcon() {
  SetIconMask(this, icon_pixmaps_.mask);
  if (shown() && !icon_pixels_.empty() && icon_xid_ != NativeWindow(this)) {
    SetColourIcon(this, icon_pixels_.data(), icon_width_, icon_height_);
    icon_xid_ = NativeWindow(this);
  }
}

void FrameWindow::SyncShown() {
  const Window* win = TheWindows().Get(hwnd_);
  syncing_ = true;
  if (!win || !win->visible) {
    hide();
  } else if (win->minimized) {
    // Only a window manager makes icons: without one a window on the
    // screen stays there, and the model follows the screen.
    if (shown() && !WindowManagerRuns()) {
      input::ScreenRestored(hwnd_);
    } else {
      if (!shown()) Place(*win);
      iconize();
    }
  } else {
    bool first = !shown();
    if (first) Place(*win);
    show();
    if (client_) client_->take_focus();
  }
  syncing_ = false;
  if (!painted_) {
    // The rest follows the first paint (AfterPaint), but for a wait cursor.
    if (shown() && wait_cursor_) cursor(FL_CURSOR_WAIT);
    return;
  }
  ShowIcon();
  // A window takes its cursor only once it is on the screen.
  if (shown()) cursor(wait_cursor_ ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
}

// A window the program gave no place goes where the window manager's own
// policy puts it: no position hint at all. With no window manager it opens
// at the default corner, down and to the right of another instance's
// window there.
void FrameWindow::Place(const Window& win) {
  if (!win.default_position) return;
  int px = win.x, py = win.y;
  if (!WindowManagerRuns()) CascadeOffOthers(this, &px, &py);
  position(px, py);
  free_position();
}

void FrameWindow::SyncMenu() {
  if (menu_) menu_->Sync();
}

void FrameWindow::SyncMenuMode() {
  if (menu_) menu_->Sync();
}

void FrameWindow::SyncScroll() {
  if (scroll_) scroll_->redraw();
}

void FrameWindow::SyncClient() {
  if (client_) client_->redraw();
}

void FrameWindow::SyncCursor(bool wait) {
  wait_cursor_ = wait;
  if (shown() && (painted_ || wait)) cursor(wait ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
}

void FrameWindow::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  input::Activate(hwnd_, active);
  waiter_.Nudge();
}

// Keys go to the focus window when it is this window or lies inside it (a
// dialog's control), as Windows sends them; else to this window.
HWND FrameWindow::KeyTarget() const {
  auto& wm = TheWindows();
  HWND focus = wm.focus;
  for (HWND h = focus; h; ) {
    if (h == hwnd_) return focus;
    const Window* w = wm.Get(h);
    h = w && (w->style & WS_CHILD) ? w->parent : 0;
  }
  return hwnd_;
}

// Every key goes to the program, Alt ones too: Alt alone, F10 and
// Alt+letter enter menu mode there, and in menu mode the keys move it.
int FrameWindow::Key() {
  UINT vk = VirtualKeyOf(Fl::event_key());
  if (vk == 0) return 0;
  bool alt = Fl::event_state(FL_ALT) != 0 && vk != VK_MENU;
  HWND target = alt ? hwnd_ : KeyTarget();
  input::KeyDown(target, vk, alt, Fl::event_state(FL_SHIFT) != 0);
  const char* text = Fl::event_text();
  if (!alt && !Fl::event_state(FL_CTRL) && Fl::event_length() == 1 &&
      std::isprint(static_cast<unsigned char>(text[0])))
    input::Char(target, text[0]);
  waiter_.Nudge();
  return 1;
}

int FrameWindow::KeyUp() {
  UINT vk = VirtualKeyOf(Fl::event_key());
  if (vk == 0) return 0;
  // The state of a key's release still holds Alt when Alt itself goes up.
  bool alt = Fl::event_state(FL_ALT) != 0 && vk != VK_MENU;
  input::KeyUp(alt ? hwnd_ : KeyTarget(), vk, alt, Fl::event_state(FL_SHIFT) != 0);
  waiter_.Nudge();
  return 1;
}

int FrameWindow::handle(int event) {
  switch (event) {
    case FL_FOCUS:
      Fl_Double_Window::handle(event);
      SetActive(true);
      return 1;
    case FL_UNFOCUS:
      // A popup that is down holds the keyboard; Windows keeps the window
      // active meanwhile.
      if (TrackedMenu().hwnd != hwnd_ || !TrackedMenu().open) SetActive(false);
      return Fl_Double_Window::handle(event);
    case FL_SHORTCUT: {
      if (Fl_Double_Window::handle(event)) return 1;
      return Key();
    }
    case FL_ENTER:
      // Taking the focus raises the window: not when a popup merely went up
      // over it, which may have opened another window in front.
      if (FocusFollowsPointer() && !EnterFromUngrab() && client_ && !contains(Fl::focus())) client_->take_focus();
      return Fl_Double_Window::handle(event);
    default:
      return Fl_Double_Window::handle(event);
  }
}

// The window manager's close button calls this; so does Esc, which must not
// close the window.
void FrameWindow::CloseCb(Fl_Widget* w, void*) {
  auto* frame = static_cast<FrameWindow*>(w);
  if ((Fl::event() == FL_SHORTCUT || Fl::event() == FL_KEYBOARD) && Fl::event_key() == FL_Escape) return;
  input::CloseButton(frame->hwnd_);
  frame->waiter_.Nudge();
}

}  // namespace w16::fltk
