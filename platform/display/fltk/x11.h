// The little the display needs of X itself, kept apart so that X's macros
// stay out of the other files.
#pragma once

class Fl_Window;

namespace w16::fltk {

// Opens the X display for the toolkit; false when there is none.
bool OpenX();
// Held keys repeat as presses alone, without a release before each repeat
// (three round trips to the server: once the first window has painted).
void KeepRepeatsAsPresses();
// Sends what is queued to the server, for a change the program may block
// after (the wait cursor).
void FlushX();
// Whether a window manager runs: it alone can minimize or restore a window.
bool WindowManagerRuns();
// Whether some program holds the CLIPBOARD (else PRIMARY) selection: with
// none, a paste has nothing to wait for.
bool SelectionOwned(bool clipboard);
// Without a window manager the X server gives the keyboard to the window
// under the pointer, and the toolkit, which sends keys to its own focus,
// does not notice. A window the pointer enters calls this: true when it is
// to take the toolkit's focus (no window manager, and no modal window that
// keeps the keyboard).
bool FocusFollowsPointer();
// Whether the event being handled is the pointer "entering" a window only
// because a grab ended (a popup went up): not a move of the person's.
bool EnterFromUngrab();

// What an X event says of a window's state on the screen: it became a
// window one can see (mapped, and not an icon by the window manager's
// WM_STATE), or an icon (the window manager set WM_STATE to iconic).
enum class ScreenState { Unchanged, Normal, Iconic };
ScreenState ScreenStateOf(const void* xevent, Fl_Window* window);
// The icon for WM_HINTS, which window managers without _NET_WM_ICON read:
// a bitmap of an RGBA picture's dark pixels and one of its opaque pixels.
struct IconPixmaps {
  unsigned long pixmap = 0;
  unsigned long mask = 0;
};
IconPixmaps MakeIconPixmaps(const unsigned char* rgba, int width, int height);
void FreeIconPixmaps(IconPixmaps& icon);
// Adds the mask to the window's WM_HINTS (the toolkit sets only the pixmap).
void SetIconMask(Fl_Window* window, unsigned long mask);

// Calls `seen` with every X event before the toolkit handles it.
void WatchXEvents(int (*seen)(void* xevent, void* data), void* data);
void UnwatchXEvents(int (*seen)(void* xevent, void* data));

}  // namespace w16::fltk
