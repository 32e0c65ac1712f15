#include "display/fltk/x11.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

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

void WatchXEvents(int (*seen)(void*, void*), void* data) { Fl::add_system_handler(seen, data); }
void UnwatchXEvents(int (*seen)(void*, void*)) { Fl::remove_system_handler(seen); }

bool EnterFromUngrab() {
  return fl_xevent && fl_xevent->type == EnterNotify && fl_xevent->xcrossing.mode == NotifyUngrab;
}

}  // namespace w16::fltk
