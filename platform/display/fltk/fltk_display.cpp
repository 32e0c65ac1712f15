/*
 * Keeps the toolkit's windows in step with the window model and answers the model's questions
 * about fonts, text widths and screen sizes. A change enters through Changed, which makes or
 * destroys a window, or finds the frame, dialog or control behind the handle and has it read its
 * new state from the model. The maps own the frames, dialogs and message boxes, keyed by window
 * handle or by the box's address, while a control belongs to its dialog. A handle without a window
 * here is ignored.
 */
#include "display/fltk/fltk_display.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/fl_ask.H>

#include "display/fltk/dialog_window.h"
#include "display/fltk/fonts.h"
#include "display/fltk/frame_window.h"
#include "display/fltk/help_viewer.h"
#include "display/fltk/message_box.h"
#include "display/fltk/startup.h"
#include "display/fltk/x11.h"
#include "user/window.h"

namespace w16 {
HCURSOR CurrentCursor16();
bool CursorIsWait(HCURSOR c);
}  // namespace w16

namespace w16::fltk {
namespace {

// The menu bar's height: a 12 px label and a little room around it.
constexpr int kMenuHeight = 20;

}  // namespace

FltkDisplay::FltkDisplay() { Fl_Window::default_xclass("Clockwell"); }

FltkDisplay::~FltkDisplay() {
  // The font configuration may still be loading on its thread.
  FontsReady();
  // Boxes may lie over dialogs or frames, and dialogs over frames, so the owners go last.
  help_.reset();
  boxes_.clear();
  dialogs_.clear();
  frames_.clear();
}

// Each font is measured once and then answered from metrics_, whose entries are never refreshed.
TEXTMETRIC FltkDisplay::FontMetrics(int stock_font) {
  auto it = metrics_.find(stock_font);
  if (it != metrics_.end()) return it->second;
  TEXTMETRIC tm = MeasureFace(FaceOf(stock_font));
  // For the system and dialog fonts the average width is replaced by the dialog base width; other
  // fonts keep the measured one.
  if (stock_font == SYSTEM_FONT || IsDialogFont(stock_font)) tm.tmAveCharWidth = static_cast<INT16>(DialogBaseWidth(FaceOf(stock_font)));
  metrics_[stock_font] = tm;
  return tm;
}

int FltkDisplay::DialogFont(const char* face, int points) { return DialogFontId(face, points); }

// What the program copies or selects, the screen's other programs may paste.
void FltkDisplay::SelectionOffered(Selection which, const std::string& text) {
  // The length handed on is that of the UTF-8 copy, since one character of the text may take
  // several bytes there.
  std::string u = Utf8Of(text.data(), static_cast<int>(text.size()));
  Fl::copy(u.c_str(), static_cast<int>(u.size()), which == Selection::Clipboard ? 1 : 0);
}

int FltkDisplay::TextWidth(int stock_font, const char* text, int count) {
  return MeasureText(FaceOf(stock_font), text, count);
}

// Lengths given through Px grow with the screen's scale, while borders stay one pixel wide. An
// index not listed gives 0.
int FltkDisplay::SystemMetric(int index) {
  switch (index) {
    case SM_CXSCREEN: return Fl::w();
    case SM_CYSCREEN: return Fl::h();
    case SM_CXVSCROLL: return Px(17);
    case SM_CYHSCROLL: return Px(17);
    case SM_CYCAPTION: return Px(20);  // drawn by the window manager; nominal
    case SM_CXBORDER: return 1;
    case SM_CYBORDER: return 1;
    case SM_CYMENU: return Px(kMenuHeight);
    default: return 0;
  }
}

FrameWindow* FltkDisplay::Frame(HWND hwnd) {
  auto it = frames_.find(hwnd);
  return it == frames_.end() ? nullptr : it->second.get();
}

DialogWindow* FltkDisplay::Dialog(HWND hwnd) {
  auto it = dialogs_.find(hwnd);
  return it == dialogs_.end() ? nullptr : it->second.get();
}

// By the dialogs' own lists: a destroyed control is gone from the model.
DialogWindow* FltkDisplay::DialogOf(HWND control) {
  for (auto& [h, d] : dialogs_)
    if (d->Holds(control)) return d.get();
  return nullptr;
}

void FltkDisplay::Created(HWND hwnd) {
  const Window* w = TheWindows().Get(hwnd);
  if (!w) return;
  // Dialogs and their controls; the window shows once the model says so,
  // when all its controls are there.
  if (w->cls && w->cls->name == "#32770") {
    // With a group still current, the toolkit would make the new window a child of it.
    Fl_Group::current(nullptr);
    if (!Dialog(hwnd)) dialogs_[hwnd] = std::make_unique<DialogWindow>(waiter_, hwnd);
    return;
  }
  if ((w->style & WS_CHILD) && w->kind != ControlKind::Plain) {
    // The dialog must have been created before its controls: a control whose parent has no dialog
    // here gets no widget.
    if (DialogWindow* d = Dialog(w->parent)) d->AddControl(hwnd);
    return;
  }
  // Top-level windows with a caption get a window of their own; the hidden
  // child windows of the program are never seen.
  if (!w || (w->style & WS_CHILD) || (w->style & WS_CAPTION) != WS_CAPTION || Frame(hwnd)) return;
  Fl_Group::current(nullptr);
  frames_[hwnd] = std::make_unique<FrameWindow>(waiter_, hwnd);
  // Cursor changes reach only the frames that exist at the time, so a new one has to pick up the
  // present state itself.
  frames_[hwnd]->SyncCursor(CursorIsWait(CurrentCursor16()));
}

void FltkDisplay::Destroyed(HWND hwnd) {
  // Erasing a dialog deletes its control widgets too, so a later notice for one of those controls
  // finds nothing and does no harm.
  if (dialogs_.erase(hwnd)) return;
  if (DialogWindow* d = DialogOf(hwnd)) return d->RemoveControl(hwnd);
  auto it = frames_.find(hwnd);
  if (it == frames_.end()) return;
  frames_.erase(it);
}

void FltkDisplay::Changed(HWND hwnd, Aspect aspect) {
  if (aspect == Aspect::Created) return Created(hwnd);
  if (aspect == Aspect::Destroyed) return Destroyed(hwnd);
  if (aspect == Aspect::Cursor) {
    bool wait = CursorIsWait(CurrentCursor16());
    // The cursor belongs to no single window: the handle is ignored and all frames follow.
    for (auto& [h, f] : frames_) f->SyncCursor(wait);
    // The program may go on working without waiting: show it now.
    FlushX();
    return;
  }
  if (Dialog(hwnd) || DialogOf(hwnd)) return DialogChanged(hwnd, aspect);
  FrameWindow* f = Frame(hwnd);
  if (!f) return;
  switch (aspect) {
    case Aspect::Shown: f->SyncShown(); break;
    case Aspect::Caption: f->SyncCaption(); break;
    case Aspect::Menu: f->SyncMenu(); break;
    case Aspect::MenuMode: f->SyncMenuMode(); break;
    case Aspect::Scroll: f->SyncScroll(); break;
    case Aspect::Client: f->SyncClient(); break;
    case Aspect::Geometry: f->SyncGeometry(); break;
    default: break;  // enabled state and focus: the frame shows neither
  }
}

void FltkDisplay::DialogChanged(HWND hwnd, Aspect aspect) {
  if (DialogWindow* d = Dialog(hwnd)) {
    switch (aspect) {
      case Aspect::Shown: ShowDialog(*d); break;
      case Aspect::Caption: d->SyncCaption(); break;
      case Aspect::Geometry: d->SyncGeometry(); break;
      case Aspect::Menu:
      case Aspect::MenuMode: d->SyncMenu(); break;
      default: break;
    }
    return;
  }
  // Not null when called from Changed, which has already found the handle to be a dialog or a
  // control of one.
  DialogWindow* d = DialogOf(hwnd);
  switch (aspect) {
    case Aspect::Shown:
    // Syncing a control's geometry also shows or hides its widget, so both changes go this way.
    case Aspect::Geometry: d->SyncControlGeometry(hwnd); break;
    default: d->SyncControl(hwnd); break;  // text, check, enabled state, focus
  }
}

void FltkDisplay::ShowDialog(DialogWindow& dialog) {
  const Window* w = TheWindows().Get(dialog.Handle());
  int x = 0, y = 0;
  // With the owner's client area at (100, 80), a dialog at (30, 20) opens at (130, 100) if it fits
  // there. Without an owner on the screen it counts from (0, 0).
  if (w && !ScreenCorner(w->owner, &x, &y, true)) x = y = 0;
  Fl_Window* owner = w ? static_cast<Fl_Window*>(Frame(w->owner)) : nullptr;
  if (!owner && w) owner = Dialog(w->owner);
  if (owner && !(owner->shown() && owner->visible())) owner = nullptr;
  dialog.SyncShown(x, y, owner);
}

// On false, x and y are left as they were, so callers set their fallback first.
bool FltkDisplay::ScreenCorner(HWND hwnd, int* x, int* y, bool client) {
  if (FrameWindow* f = Frame(hwnd); f && f->shown() && f->visible()) {
    if (client) {
      f->ClientOrigin(x, y);
    } else {
      *x = f->x();
      *y = f->y();
    }
    return true;
  }
  if (DialogWindow* d = Dialog(hwnd); d && d->shown() && d->visible()) {
    *x = d->x();
    *y = d->y();
    return true;
  }
  return false;
}

void FltkDisplay::Help(HWND hwnd, const std::string& path, UINT command) {
  FontsReady();
  if (!help_) {
    // Quitting help that was never opened must not create a viewer.
    if (command == HELP_QUIT) return;
    Fl_Group::current(nullptr);
    help_ = std::make_unique<HelpViewer>();
  }
  int x = 0, y = 0;
  ScreenCorner(hwnd, &x, &y, false);
  help_->Command(path, command, x, y);
}

void FltkDisplay::BoxOpened(BoxModel& box) {
  FontsReady();
  OpenBox open;
  Fl_Window* over = Frame(box.owner);
  if (!over) over = Dialog(box.owner);
  if (over && !(over->shown() && over->visible())) over = nullptr;
  Fl_Group::current(nullptr);
  open.window = std::make_unique<MessageBoxWindow>(box, waiter_, over);
  // The key is the model's address, so the box must stay where it is until BoxClosed.
  boxes_[&box] = std::move(open);
}

void FltkDisplay::BoxClosed(BoxModel& box) {
  auto it = boxes_.find(&box);
  if (it == boxes_.end()) return;
  it->second.window->hide();
  boxes_.erase(it);
}

void FltkDisplay::Beep(UINT type) {
  // The whole value is compared, so an icon flag combined with other bits gets the default beep.
  switch (type) {
    case MB_ICONHAND: fl_beep(FL_BEEP_ERROR); break;
    case MB_ICONQUESTION: fl_beep(FL_BEEP_QUESTION); break;
    case MB_ICONEXCLAMATION: fl_beep(FL_BEEP_MESSAGE); break;
    default: fl_beep(FL_BEEP_DEFAULT); break;
  }
}

void FltkDisplay::Wait(std::vector<pollfd>& fds, int timeout_ms) {
  // Frames, dialogs and message boxes hold this same waiter; a dialog nudges it after passing
  // input to the model.
  waiter_.Wait(fds, timeout_ms);
}

}  // namespace w16::fltk
