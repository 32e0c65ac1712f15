#include "display/fltk/x11.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <cstdio>

namespace w16::fltk {

bool OpenX() {
  if (fl_display) return true;
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  fl_open_display(d);
  // A key held down repeats as presses alone: without this the server sends
  // a release before each repeat, and when the toolkit reads the release
  // before its press has come (a busy machine) it passes it on as a real
  // one, so a held Space would press a button again and again.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(d, True, &supported);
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
  return XGetSelectionOwner(fl_display, selection) != None;
}

bool SelectionOwned(bool clipboard) {
  if (!fl_display) return false;
  Atom selection = clipboard ? XInternAtom(fl_display, "CLIPBOARD", False) : XA_PRIMARY;
  return XGetSelectionOwner(fl_display, selection) != None;
}

bool FocusFollowsPointer() { return !Fl::modal() && !Fl::grab() && !WindowManagerRuns(); }

}  // namespace w16::fltk
