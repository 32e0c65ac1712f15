// How the toolkit starts on an X display, arranged so that the first window
// paints soon: the font configuration loads beside the rest of the start-up
// (the program starts it), the toolkit's atoms are fetched in one round trip,
// and the input method opens only once a window takes the keyboard.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xresource.h>

namespace w16::fltk {

// How to wait for the font configuration's load.
void FontsLoadedBy(void (*wait)());
// Waits for that load: a font match the font cache cannot answer, and
// whatever else reads the configuration, calls it first.
void FontsReady();
// Whether the font configuration knows any font at all (waits for its
// load): with none the toolkit could draw no text and would end the program.
bool FontsInstalled();
// Hands the open display to the toolkit, without an input method yet.
void StartToolkit(::Display* d);

}  // namespace w16::fltk
