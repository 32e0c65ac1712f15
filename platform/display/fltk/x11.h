// The little the display needs of X itself, kept apart so that X's macros
// stay out of the other files.
#pragma once

#include <string>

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
// The screen's resolution as the desktop gives it: Xft.dpi from the
// resource database, else the screen's own size in pixels and millimetres.
double ScreenDpi();
// The factor the display scales its fonts and its layout by (1 at 96 dpi).
double ScreenScale();
// The caption of a top-level window, from the program's Windows-1252 text:
// UTF-8 in _NET_WM_NAME, Latin-1 (or compound text for what Latin-1 lacks)
// in WM_NAME and WM_ICON_NAME. `utf8` keeps the text the toolkit points to.
void SetCaption(Fl_Window* window, const std::string& ansi, std::string* utf8);
// Again after the toolkit rewrote the caption (it does when a window is
// first shown).
void ResendCaption(Fl_Window* window);
// Marks a shown window as a dialog of `owner`'s: the dialog type, transient
// for the owner, and Motif hints that offer moving and closing only. Again
// after each size_range(), which rewrites the Motif hints (a null owner
// leaves the transient-for as it is).
void MarkDialog(Fl_Window* window, Fl_Window* owner);
// The window, about to be shown for the first time, is a dialog of
// `owner`'s: marked so when the toolkit maps it, before the window manager
// sees it (which reads what a window is only when it first manages it).
void ShowAsDialog(Fl_Window* window, Fl_Window* owner);
// Where a window of this size goes when no window manager places it: the
// given corner, stepped down and to the right past every window of this
// program's class already there (another instance's).
void CascadeOffOthers(Fl_Window* self, int* x, int* y);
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
// Sets the shown window's _NET_WM_ICON to an RGBA picture.
void SetColourIcon(Fl_Window* window, const unsigned char* rgba, int width, int height);
// The shown window's X window, 0 when it has none.
unsigned long NativeWindow(Fl_Window* window);

// Calls `seen` with every X event before the toolkit handles it.
void WatchXEvents(int (*seen)(void* xevent, void* data), void* data);
void UnwatchXEvents(int (*seen)(void* xevent, void* data));

}  // namespace w16::fltk
