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
// Without a window manager the X server gives the keyboard to the window
// under the pointer, and the toolkit, which sends keys to its own focus,
// does not notice. A window the pointer enters calls this: true when it is
// to take the toolkit's focus (no window manager, and no modal window that
// keeps the keyboard).
bool FocusFollowsPointer();
// Whether the event being handled is the pointer "entering" a window only
// because a grab ended (a popup went up): not a move of the person's.
bool EnterFromUngrab();

}  // namespace w16::fltk
