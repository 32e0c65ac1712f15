// Entry of the FLTK display module: the display, or none when no X display
// can be opened or no font is installed. `fonts_loaded` waits for the font configuration, which the
// program has started loading.
#include <cstdio>

#include "display/fltk/fltk_display.h"
#include "display/fltk/startup.h"
#include "display/fltk/x11.h"

extern "C" __attribute__((visibility("default"))) w16::Display* w16_make_fltk_display(void (*fonts_loaded)()) {
  w16::fltk::FontsLoadedBy(fonts_loaded);
  if (!w16::fltk::OpenX()) return nullptr;
  // Without a single font the window could show no text: the terminal
  // serves instead, and says why.
  if (!w16::fltk::FontsInstalled()) {
    std::fputs("veskorn: no fonts are installed (the font configuration finds none): no window\n", stderr);
    return nullptr;
  }
  return new w16::fltk::FltkDisplay();
}
