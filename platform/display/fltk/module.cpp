// Entry of the FLTK display module.
#include "display/display.h"

extern "C" w16::Display* w16_make_fltk_display() { return nullptr; }
