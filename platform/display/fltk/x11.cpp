#include "display/fltk/x11.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace w16::fltk {

bool OpenX() {
  if (fl_display) return true;
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  fl_open_display(d);
  return true;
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

namespace {

// How far a colour channel's mask lies from bit 0, and its width.
void MaskShape(unsigned long mask, int* shift, int* bits) {
  *shift = 0;
  *bits = 0;
  if (!mask) return;
  while (!(mask & 1)) {
    mask >>= 1;
    ++*shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++*bits;
  }
}

unsigned long Channel(unsigned char v, unsigned long mask) {
  int shift = 0, bits = 0;
  MaskShape(mask, &shift, &bits);
  if (bits == 0) return 0;
  unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(v) << (bits - 8) : v >> (8 - bits);
  return (scaled << shift) & mask;
}

}  // namespace

IconPixmaps MakeIconPixmaps(const unsigned char* rgba, int w, int h) {
  IconPixmaps out;
  if (!fl_display || !rgba || w <= 0 || h <= 0) return out;
  Visual* visual = DefaultVisual(fl_display, fl_screen);
  int depth = DefaultDepth(fl_display, fl_screen);
  if (visual->c_class != TrueColor) return out;
  ::Window root = RootWindow(fl_display, fl_screen);
  XImage* image = XCreateImage(fl_display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
  if (!image) return out;
  image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h), 1));
  int row_bytes = (w + 7) / 8;
  std::vector<unsigned char> bits(static_cast<size_t>(row_bytes) * static_cast<size_t>(h), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = rgba + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      bool opaque = p[3] >= 128;
      unsigned long pixel = 0;
      if (opaque) pixel = Channel(p[0], visual->red_mask) | Channel(p[1], visual->green_mask) | Channel(p[2], visual->blue_mask);
      XPutPixel(image, x, y, pixel);
      if (opaque) bits[static_cast<size_t>(y * row_bytes + x / 8)] |= static_cast<unsigned char>(1 << (x % 8));
    }
  }
  Pixmap pixmap = XCreatePixmap(fl_display, root, static_cast<unsigned>(w), static_cast<unsigned>(h), static_cast<unsigned>(depth));
  GC gc = XCreateGC(fl_display, pixmap, 0, nullptr);
  XPutImage(fl_display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
  XFreeGC(fl_display, gc);
  XDestroyImage(image);  // frees the data too
  out.pixmap = pixmap;
  out.mask = XCreateBitmapFromData(fl_display, root, reinterpret_cast<const char*>(bits.data()), static_cast<unsigned>(w),
                                   static_cast<unsigned>(h));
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
