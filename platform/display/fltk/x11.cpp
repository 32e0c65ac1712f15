#include "display/fltk/x11.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdio>

#include "display/fltk/startup.h"

namespace w16::fltk {

bool OpenX() {
  if (fl_display) return true;
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  StartToolkit(d);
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

bool FocusFollowsPointer() { return !Fl::modal() && !Fl::grab() && !WindowManagerRuns(); }

}  // namespace w16::fltk
