#include "display/fltk/x11.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <utility>
#include <vector>

#include "display/fltk/caption_text.h"
#include "display/fltk/dialog_layout.h"
#include "display/fltk/fonts.h"
#include "display/fltk/startup.h"

namespace w16::fltk {

bool OpenX() {
  if (fl_display) return true;
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  StartToolkit(d);
  return true;
}

void KeepRepeatsAsPresses() {
  static bool done = false;
  if (done || !fl_display) return;
  done = true;
  // A key held down repeats as presses alone: without this the server sends
  // a release before each repeat, and when the toolkit reads the release
  // before its press has come (a busy machine) it passes it on as a real
  // one, so a held Space would press a button again and again.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(fl_display, True, &supported);
}

void FlushX() {
  if (fl_display) XFlush(fl_display);
}

double ScreenDpi() {
  if (!fl_display) return 96.0;
  if (const char* xft = XGetDefault(fl_display, "Xft", "dpi")) {
    char* end = nullptr;
    double dpi = std::strtod(xft, &end);
    if (end != xft && dpi > 0) return dpi;
  }
  int mm = DisplayWidthMM(fl_display, fl_screen);
  if (mm <= 0) return 96.0;
  return DisplayWidth(fl_display, fl_screen) * 25.4 / mm;
}

double ScreenScale() {
  static double scale = 0;
  if (scale == 0 && fl_display) scale = ScaleOfDpi(ScreenDpi());
  return scale == 0 ? 1.0 : scale;
}

namespace {

// WM_NAME and WM_ICON_NAME: Latin-1 as STRING when the text has nothing
// else, compound text otherwise.
void SetLegacyName(::Window xid, const char* utf8) {
  LegacyText text = LegacyTextOf(utf8);
  Atom type = text.compound ? XInternAtom(fl_display, "COMPOUND_TEXT", False) : XA_STRING;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.bytes.data());
  int n = static_cast<int>(text.bytes.size());
  XChangeProperty(fl_display, xid, XA_WM_NAME, type, 8, PropModeReplace, bytes, n);
  XChangeProperty(fl_display, xid, XA_WM_ICON_NAME, type, 8, PropModeReplace, bytes, n);
}

}  // namespace

void SetCaption(Fl_Window* window, const std::string& ansi, std::string* utf8) {
  *utf8 = Utf8Of(ansi.data(), static_cast<int>(ansi.size()));
  // The toolkit sets _NET_WM_NAME from its label, and WM_NAME from the
  // same bytes, which are no Latin-1.
  window->label(utf8->c_str(), utf8->c_str());
  ResendCaption(window);
}

void ResendCaption(Fl_Window* window) {
  if (!fl_display || !window->shown() || window->parent() || window->override()) return;
  SetLegacyName(fl_xid(window), window->label() ? window->label() : "");
}

void MarkDialog(Fl_Window* window, Fl_Window* owner) {
  if (!fl_display || !window || !window->shown()) return;
  ::Window xid = fl_xid(window);
  Atom type = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False);
  Atom dialog = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(fl_display, xid, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
  while (owner && owner->parent()) owner = owner->window();
  if (owner && owner->shown()) XSetTransientForHint(fl_display, xid, fl_xid(owner));
  // Motif hints: functions and decorations set; move and close, a border,
  // a title and its menu, no minimize, maximize or resize.
  constexpr long kFunctions = 1, kDecorations = 2;
  constexpr long kFuncMove = 4, kFuncClose = 32;
  constexpr long kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16;
  long hints[5] = {kFunctions | kDecorations, kFuncMove | kFuncClose, kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
  Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(fl_display, xid, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
}

namespace {

// Windows to be marked as dialogs when they are first mapped, and their owners.
struct PendingDialog {
  Fl_Window* window;
  Fl_Window* owner;
};
std::vector<PendingDialog>& Pending() {
  static std::vector<PendingDialog> pending;
  return pending;
}

}  // namespace

void ShowAsDialog(Fl_Window* window, Fl_Window* owner) {
  if (!window->shown()) Pending().push_back({window, owner});
  window->show();
  // A window the toolkit did not map now (one shown before) is no longer
  // waited for.
  auto& p = Pending();
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i].window == window) p.erase(p.begin() + static_cast<long>(i--));
}

// The toolkit maps a top-level window the moment it creates it, having set
// its name from its label: what it set is mended first.
void BeforeMap(::Window xid) {
  Fl_Window* w = fl_find(xid);
  if (!w || w->parent() || w->override()) return;
  ResendCaption(w);
  for (const PendingDialog& p : Pending())
    if (p.window == w) MarkDialog(w, p.owner);
}

namespace {

// The WM_CLASS class of a window ("" when it has none).
std::string ClassOf(::Window xid) {
  XClassHint hint{};
  if (!XGetClassHint(fl_display, xid, &hint)) return std::string();
  std::string c = hint.res_class ? hint.res_class : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return c;
}

}  // namespace

void CascadeOffOthers(Fl_Window* self, int* x, int* y) {
  if (!fl_display) return;
  ::Window root = RootWindow(fl_display, fl_screen), parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(fl_display, root, &root, &parent, &children, &count)) return;
  std::vector<std::pair<int, int>> taken;
  const std::string cls = self && self->xclass() ? self->xclass() : "";
  for (unsigned i = 0; i < count; ++i) {
    // The class first, one round trip, as few windows are this program's.
    if (ClassOf(children[i]) != cls) continue;
    XWindowAttributes a;
    if (!XGetWindowAttributes(fl_display, children[i], &a)) continue;
    if (a.map_state != IsViewable || a.override_redirect) continue;
    taken.emplace_back(a.x, a.y);
  }
  if (children) XFree(children);
  const int step = ScaledPx(24, ScreenScale());
  // Each window there pushes the corner one step on; bounded by their count.
  for (size_t round = 0; round <= taken.size(); ++round) {
    bool clash = false;
    for (auto& [tx, ty] : taken)
      if (std::abs(tx - *x) < step / 2 && std::abs(ty - *y) < step / 2) clash = true;
    if (!clash) return;
    *x += step;
    *y += step;
  }
}

bool WindowManagerRuns() {
  if (!fl_display) return false;
  char name[32];
  snprintf(name, sizeof name, "WM_S%d", fl_screen);
  Atom selection = XInternAtom(fl_display, name, False);
  if (XGetSelectionOwner(fl_display, selection) != None) return true;
  // Older window managers (twm) hold no selection, but they reparent the
  // windows they manage into frames of their own.
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
    if (!w->shown() || w->override()) continue;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(fl_display, fl_xid(w), &root, &parent, &children, &count)) {
      if (children) XFree(children);
      if (parent != root) return true;
    }
  }
  return false;
}

bool SelectionOwned(bool clipboard) {
  if (!fl_display) return false;
  Atom selection = clipboard ? XInternAtom(fl_display, "CLIPBOARD", False) : XA_PRIMARY;
  return XGetSelectionOwner(fl_display, selection) != None;
}

bool FocusFollowsPointer() { return !Fl::modal() && !Fl::grab() && !WindowManagerRuns(); }

namespace {

// The window manager's WM_STATE of a window: 1 normal, 3 iconic, 0 none.
long WmState(::Window xid) {
  Atom wm_state = XInternAtom(fl_display, "WM_STATE", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long state = 0;
  if (XGetWindowProperty(fl_display, xid, wm_state, 0, 2, False, wm_state, &type, &format, &count, &after, &data) ==
          Success &&
      data && format == 32 && count >= 1)
    state = reinterpret_cast<long*>(data)[0];
  if (data) XFree(data);
  return state;
}

}  // namespace

ScreenState ScreenStateOf(const void* event, Fl_Window* window) {
  const auto* e = static_cast<const XEvent*>(event);
  if (!e || !window || !window->shown()) return ScreenState::Unchanged;
  ::Window xid = fl_xid(window);
  switch (e->type) {
    case MapNotify:
      // Mapped with no window manager is on the screen whatever the hint
      // said; a window manager maps a window it restores.
      if (e->xmap.window != xid) return ScreenState::Unchanged;
      return WmState(xid) == IconicState ? ScreenState::Iconic : ScreenState::Normal;
    case UnmapNotify:
      if (e->xunmap.window != xid) return ScreenState::Unchanged;
      return WmState(xid) == IconicState ? ScreenState::Iconic : ScreenState::Unchanged;
    case PropertyNotify: {
      if (e->xproperty.window != xid || e->xproperty.atom != XInternAtom(fl_display, "WM_STATE", False))
        return ScreenState::Unchanged;
      long state = WmState(xid);
      if (state == IconicState) return ScreenState::Iconic;
      if (state == NormalState) {
        XWindowAttributes a;
        if (XGetWindowAttributes(fl_display, xid, &a) && a.map_state == IsViewable) return ScreenState::Normal;
      }
      return ScreenState::Unchanged;
    }
    default:
      return ScreenState::Unchanged;
  }
}

// The hints' pixmap is a bitmap, as the conventions between clients and
// window managers ask: the window manager draws its 1 bits in its own
// foreground colour. The picture's dark pixels are those; the mask holds
// its opaque ones. Colour icons go by _NET_WM_ICON.
IconPixmaps MakeIconPixmaps(const unsigned char* rgba, int w, int h) {
  IconPixmaps out;
  if (!fl_display || !rgba || w <= 0 || h <= 0) return out;
  int row_bytes = (w + 7) / 8;
  std::vector<unsigned char> ink(static_cast<size_t>(row_bytes) * static_cast<size_t>(h), 0);
  std::vector<unsigned char> mask(ink.size(), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = rgba + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      auto bit = static_cast<unsigned char>(1 << (x % 8));
      size_t at = static_cast<size_t>(y * row_bytes + x / 8);
      if (p[3] < 128) continue;
      mask[at] |= bit;
      if (p[0] * 30 + p[1] * 59 + p[2] * 11 < 128 * 100) ink[at] |= bit;
    }
  }
  ::Window root = RootWindow(fl_display, fl_screen);
  out.pixmap = XCreateBitmapFromData(fl_display, root, reinterpret_cast<const char*>(ink.data()),
                                     static_cast<unsigned>(w), static_cast<unsigned>(h));
  out.mask = XCreateBitmapFromData(fl_display, root, reinterpret_cast<const char*>(mask.data()),
                                   static_cast<unsigned>(w), static_cast<unsigned>(h));
  return out;
}

void FreeIconPixmaps(IconPixmaps& icon) {
  if (fl_display && icon.pixmap) XFreePixmap(fl_display, icon.pixmap);
  if (fl_display && icon.mask) XFreePixmap(fl_display, icon.mask);
  icon = IconPixmaps{};
}

void SetIconMask(Fl_Window* window, unsigned long mask) {
  if (!fl_display || !window || !window->shown() || !mask) return;
  ::Window xid = fl_xid(window);
  XWMHints* hints = XGetWMHints(fl_display, xid);
  if (!hints) return;
  if (!(hints->flags & IconMaskHint) || hints->icon_mask != mask) {
    hints->icon_mask = mask;
    hints->flags |= IconMaskHint;
    XSetWMHints(fl_display, xid, hints);
  }
  XFree(hints);
}

// Width, height, then each pixel as 0xAARRGGBB in a long, as format-32
// properties are passed to Xlib.
void SetColourIcon(Fl_Window* window, const unsigned char* rgba, int w, int h) {
  if (!fl_display || !window || !window->shown() || !rgba || w <= 0 || h <= 0) return;
  std::vector<unsigned long> data;
  data.reserve(2 + static_cast<size_t>(w) * static_cast<size_t>(h));
  data.push_back(static_cast<unsigned long>(w));
  data.push_back(static_cast<unsigned long>(h));
  for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i) {
    const unsigned char* p = rgba + i * 4;
    data.push_back(static_cast<unsigned long>(p[3]) << 24 | static_cast<unsigned long>(p[0]) << 16 |
                   static_cast<unsigned long>(p[1]) << 8 | p[2]);
  }
  Atom net_wm_icon = XInternAtom(fl_display, "_NET_WM_ICON", False);
  XChangeProperty(fl_display, fl_xid(window), net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

unsigned long NativeWindow(Fl_Window* window) { return window && window->shown() ? fl_xid(window) : 0; }

void WatchXEvents(int (*seen)(void*, void*), void* data) { Fl::add_system_handler(seen, data); }
void UnwatchXEvents(int (*seen)(void*, void*)) { Fl::remove_system_handler(seen); }

bool EnterFromUngrab() {
  return fl_xevent && fl_xevent->type == EnterNotify && fl_xevent->xcrossing.mode == NotifyUngrab;
}

}  // namespace w16::fltk

extern "C" int __real_XMapWindow(::Display*, ::Window);
extern "C" int __wrap_XMapWindow(::Display* d, ::Window xid) {
  if (d == fl_display) w16::fltk::BeforeMap(xid);
  return __real_XMapWindow(d, xid);
}
