// Entry of the FLTK display module: the display, or none when no X display
// can be opened.
#include "display/fltk/fltk_display.h"
#include "display/fltk/x11.h"

extern "C" __attribute__((visibility("default"))) w16::Display* w16_make_fltk_display() {
  if (!w16::fltk::OpenX()) return nullptr;
  return new w16::fltk::FltkDisplay();
}
