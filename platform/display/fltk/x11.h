// The little the display needs of X itself, kept apart so that X's macros
// stay out of the other files.
#pragma once

namespace w16::fltk {

// Opens the X display for the toolkit; false when there is none.
bool OpenX();
// Sends what is queued to the server, for a change the program may block
// after (the wait cursor).
void FlushX();
// Whether a window manager runs: it alone can minimize or restore a window.
bool WindowManagerRuns();

}  // namespace w16::fltk
