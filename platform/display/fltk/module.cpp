// Entry of the FLTK display module: the display, or none when no X display
// can be opened. `fonts_loaded` waits for the font configuration, which the
// program has started loading.
#include "display/fltk/fltk_display.h"
#include "display/fltk/startup.h"
#include "display/fltk/x11.h"

extern "C" __attribute__((visibility("default"))) w16::Display* w16_make_fltk_display(void (*fonts_loaded)()) {
  w16::fltk::FontsLoadedBy(fonts_loaded);
  if (!w16::fltk::OpenX()) return nullptr;
  return new w16::fltk::FltkDisplay();
}
