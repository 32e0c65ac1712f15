#include "display/fltk/dialog_window.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cctype>

#include "display/fltk/dialog_controls.h"
#include "display/fltk/dialog_layout.h"
#include "display/fltk/fonts.h"
#include "display/fltk/keys.h"
#include "display/fltk/menu_bar.h"
#include "display/fltk/waiter.h"
#include "display/fltk/x11.h"
#include "user/input.h"
#include "user/menu_tracking.h"
#include "user/window.h"

namespace w16::fltk {
namespace {

// Shift+Tab arrives as this key on most keyboards.
constexpr int kLeftTab = 0xfe20;
// How long a paste waits for the program that owns the selection, in
// seconds of real time.
constexpr double kPasteWait = 1.0;

}  // namespace

DialogWindow::DialogWindow(Waiter& waiter, HWND hwnd)
    : Fl_Double_Window(0, 0, 100, 100), waiter_(waiter), hwnd_(hwnd) {
  end();
  xclass("Clockwell");
  callback(CloseCb);
  box(FL_FLAT_BOX);
  const Window* w = TheWindows().Get(hwnd_);
  color(ColorOf(w && w->has_background ? w->background : GetSysColor(COLOR_BTNFACE)));
  // The owner stays on the screen but takes no input meanwhile.
  set_modal();
  SyncCaption();
}

DialogWindow::~DialogWindow() {
  Fl::remove_timeout(GiveUpPaste, this);
  delete popup_;
  hide();
}

// Below the dialog's caption, where Windows drops a system menu.
void DialogWindow::SyncMenu() {
  const MenuTrack& t = TrackedMenu();
  bool down = t.hwnd == hwnd_ && t.open && TrackedPopup() && shown() && visible();
  if (!popup_ && !down) return;
  if (!popup_) {
    Fl_Group* current = Fl_Group::current();
    Fl_Group::current(nullptr);
    popup_ = new MenuPopup(
        PopupOwner{[](int, int, int) { return false; }, [this] { return Key(); }, [this] { return KeyUp(); }},
        waiter_);
    Fl_Group::current(current);
  }
  popup_->Sync(down, x(), y());
}

void DialogWindow::AddControl(HWND control) {
  if (Holds(control)) return;
  Fl_Group::current(nullptr);
  auto* widget = new ControlWidget(waiter_, control);
  // The first control lies on top of the later ones, as in the template:
  // the toolkit draws its children in order, the last on top.
  insert(*widget, 0);
  controls_[control] = widget;
  redraw();
}

void DialogWindow::RemoveControl(HWND control) {
  auto it = controls_.find(control);
  if (it == controls_.end()) return;
  ControlWidget* widget = it->second;
  controls_.erase(it);
  remove(widget);
  delete widget;
  redraw();
}

// A control's look depends on its neighbours (the icon over the rectangle,
// the default button's border on the focus): the small dialog is drawn
// whole.
void DialogWindow::SyncControl(HWND control) {
  if (Holds(control)) redraw();
}

void DialogWindow::SyncControlGeometry(HWND control) {
  auto it = controls_.find(control);
  if (it == controls_.end()) return;
  it->second->SyncGeometry();
  redraw();
}

void DialogWindow::SyncCaption() {
  const Window* w = TheWindows().Get(hwnd_);
  if (!w) return;
  SetCaption(this, w->title, &caption_);
}

void DialogWindow::SyncGeometry() {
  const Window* w = TheWindows().Get(hwnd_);
  if (!w) return;
  // The model's height holds the caption, which the window manager draws.
  int caption = (w->style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
  int W = std::max(1, w->w);
  int H = std::max(1, w->h - caption);
  Rect r = PlaceDialog(client_x_, client_y_, w->x, w->y, W, H, Fl::w(), Fl::h());
  syncing_ = true;
  resize(r.x, r.y, r.w, r.h);
  syncing_ = false;
  size_range(W, H, W, H);
  // The toolkit has just rewritten the Motif hints.
  MarkDialog(this, nullptr);
  redraw();
}

void DialogWindow::SyncShown(int client_x, int client_y, Fl_Window* owner) {
  const Window* w = TheWindows().Get(hwnd_);
  if (!w || !w->visible) {
    hide();
    return;
  }
  client_x_ = client_x;
  client_y_ = client_y;
  SyncGeometry();
  ShowAsDialog(this, owner);
  // With no widget of its own to hold it, the window takes the keyboard.
  take_focus();
}

// Moved by the window manager (or the person, through it): the model has
// it there, counted from the owner's client area as the dialog's place is.
void DialogWindow::resize(int nx, int ny, int nw, int nh) {
  bool moved = nx != x() || ny != y();
  Fl_Double_Window::resize(nx, ny, nw, nh);
  if (syncing_ || !moved || !shown()) return;
  input::Moved(hwnd_, nx - client_x_, ny - client_y_);
}

// Keys go to the model's focus when it lies in this dialog, else to the
// dialog itself.
HWND DialogWindow::KeyTarget() const {
  HWND focus = TheWindows().focus;
  return Holds(focus) ? focus : hwnd_;
}

static unsigned KeyMods() {
  unsigned mods = 0;
  if (Fl::event_state(FL_ALT)) mods |= input::kModAlt;
  if (Fl::event_state(FL_SHIFT)) mods |= input::kModShift;
  if (Fl::event_state(FL_CTRL)) mods |= input::kModCtrl;
  return mods;
}

static UINT KeyCode() {
  int key = Fl::event_key();
  if (key == kLeftTab) key = FL_Tab;
  return VirtualKeyOf(key);
}

// The keys with which an edit box pastes the clipboard.
bool DialogWindow::PasteKey(HWND target, UINT vk, unsigned mods) const {
  const Window* w = TheWindows().Get(target);
  if (!w || w->kind != ControlKind::Edit || (mods & input::kModAlt)) return false;
  return (vk == 'V' && mods == input::kModCtrl) || (vk == VK_INSERT && mods == input::kModShift);
}

int DialogWindow::Key() {
  KeyEvent k{false, KeyCode(), KeyMods(), std::string(Fl::event_text() ? Fl::event_text() : "",
                                                       static_cast<size_t>(std::max(0, Fl::event_length())))};
  Deliver(k);
  // Every key is the model's: none may reach the toolkit's own Tab
  // navigation, return buttons or Esc handling.
  return 1;
}

int DialogWindow::KeyUp() {
  Deliver(KeyEvent{true, KeyCode(), KeyMods(), std::string()});
  return 1;
}

// Keys that come while a paste waits for the screen wait behind it, so
// what is typed after Ctrl+V lands after the pasted text.
void DialogWindow::Deliver(const KeyEvent& k) {
  if (pending_.target) {
    held_.push_back(k);
    return;
  }
  HWND target = KeyTarget();
  if (k.up) {
    if (k.vk) input::ReleaseKey(target, k.vk, k.mods);
  } else if ((k.mods & input::kModAlt) && k.vk == VK_F4) {
    input::CloseButton(hwnd_);
  } else if (PasteKey(target, k.vk, k.mods) && !SelectionOwned(true)) {
    // No program holds the clipboard: it is empty.
    input::SelectionFromScreen(Selection::Clipboard, std::string());
    input::PressKey(target, k.vk, k.mods);
  } else if (PasteKey(target, k.vk, k.mods)) {
    // The clipboard is most likely another program's: ask the screen for
    // it; the key reaches the model when it has come.
    pending_ = Pending{target, false, k.vk, k.mods, 0, 0};
    Fl::add_timeout(kPasteWait, GiveUpPaste, this);
    Fl::paste(*this, 1);
  } else {
    if (k.vk) input::PressKey(target, k.vk, k.mods);
    // A typed character follows its key, for the keys without a code too
    // ('.', '-'), in UTF-8 from the toolkit.
    bool control = !k.text.empty() && (static_cast<unsigned char>(k.text[0]) < 0x20 || k.text[0] == 0x7F);
    if (!(k.mods & (input::kModAlt | input::kModCtrl)) && !k.text.empty() && !control) input::TypeText(target, k.text);
  }
  waiter_.Nudge();
}

void DialogWindow::PastePrimary(HWND control, int x, int y) {
  if (pending_.target) return;
  if (!SelectionOwned(false)) {
    input::SelectionFromScreen(Selection::Primary, std::string());
    input::MiddleClick(control, x, y);
    waiter_.Nudge();
    return;
  }
  pending_ = Pending{control, true, 0, 0, x, y};
  Fl::add_timeout(kPasteWait, GiveUpPaste, this);
  Fl::paste(*this, 0);
}

// The screen's selection arrived: the model holds it, then pastes; the
// keys that waited follow.
int DialogWindow::Pasted() {
  Pending p = pending_;
  if (!p.target) return 1;
  pending_ = Pending{};
  Fl::remove_timeout(GiveUpPaste, this);
  if (TheWindows().Get(p.target)) {
    std::string text(Fl::event_text() ? Fl::event_text() : "", static_cast<size_t>(std::max(0, Fl::event_length())));
    input::SelectionFromScreen(p.primary ? Selection::Primary : Selection::Clipboard, text);
    if (p.primary) input::MiddleClick(p.target, p.x, p.y);
    else input::PressKey(p.target, p.vk, p.mods);
  }
  ReplayHeld();
  waiter_.Nudge();
  return 1;
}

// No program answered for the selection (none owns it): nothing is pasted.
void DialogWindow::GiveUpPaste(void* data) {
  auto* d = static_cast<DialogWindow*>(data);
  d->pending_ = Pending{};
  d->ReplayHeld();
}

void DialogWindow::ReplayHeld() {
  std::vector<KeyEvent> held;
  held.swap(held_);
  for (size_t i = 0; i < held.size(); ++i) {
    Deliver(held[i]);
    if (pending_.target) {
      // Another paste waits now: the rest wait behind it again.
      held_.insert(held_.begin(), held.begin() + static_cast<long>(i) + 1, held.end());
      return;
    }
  }
}

int DialogWindow::handle(int event) {
  switch (event) {
    case FL_FOCUS:
    case FL_UNFOCUS:
      // Left for another window and back (a box over it, Alt+Tab): the
      // model's dialog is activated again and gives its control the
      // keyboard back.
      input::Activate(hwnd_, event == FL_FOCUS);
      waiter_.Nudge();
      return 1;
    case FL_KEYBOARD:
    case FL_SHORTCUT:
      return Key();
    case FL_KEYUP:
      return KeyUp();
    case FL_PASTE:
      return Pasted();
    default:
      return Fl_Double_Window::handle(event);
  }
}

// The window manager's close button: the system menu's Close. The toolkit
// calls this on Esc too, which the model has had already.
void DialogWindow::CloseCb(Fl_Widget* w, void*) {
  auto* dialog = static_cast<DialogWindow*>(w);
  if ((Fl::event() == FL_SHORTCUT || Fl::event() == FL_KEYBOARD) && Fl::event_key() == FL_Escape) return;
  input::CloseButton(dialog->hwnd_);
  dialog->waiter_.Nudge();
}

}  // namespace w16::fltk
