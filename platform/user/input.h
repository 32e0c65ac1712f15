// What a display calls when a person acts: each call turns into the
// messages Windows would send or post for that input.
#pragma once

#include <string>

#include "user/clipboard.h"
#include "user/msgbox.h"
#include "w16api.h"

namespace w16::input {

// Opens the popup at `pos` of the window's menu bar (or its system menu):
// WM_INITMENU and WM_INITMENUPOPUP are sent, as Windows does when a popup
// drops down.
void OpenPopup(HWND hwnd, int pos, bool system_menu);
// Chooses a menu item whose popup is open. A grayed or disabled item does
// nothing; returns whether the command went out.
bool ChooseItem(HWND hwnd, UINT id, bool system_menu);
// Opens the popup that holds `id` and chooses it, as a person would.
bool ChooseMenu(HWND hwnd, UINT id);
bool ChooseSystemMenu(HWND hwnd, UINT sc);

void KeyDown(HWND hwnd, UINT vk, bool alt, bool shift = false);
void KeyUp(HWND hwnd, UINT vk, bool alt, bool shift = false);
// The keys' messages as Windows makes them: Alt itself and F10 are system
// keys (WM_SYSKEYDOWN, WM_SYSKEYUP) with or without Alt held, and a letter,
// digit or space pressed with Alt also brings its WM_SYSCHAR, as
// TranslateMessage would; menu mode starts from these.
bool IsSystemKey(UINT vk, bool alt);
void PostAltChar(HWND hwnd, UINT vk, LPARAM lparam);
// Clicks a dialog control: a button is pressed, an edit box takes the focus.
void Click(HWND control);
void Char(HWND hwnd, char c);
void Scroll(HWND hwnd, int code, int pos);
void CloseButton(HWND hwnd);
// The system asked the program to end (SIGTERM, SIGINT, SIGHUP): the boxes
// and dialogs in the way are cancelled, since nobody may be there to answer
// them, and the main window gets its system menu's Close.
void CloseOnStopSignal();
void MouseMove(HWND hwnd, int x, int y);
void Activate(HWND hwnd, bool active);
void Resize(HWND hwnd, int client_width, int client_height);
// The window manager (or the person, through it) put the window elsewhere:
// the model takes the place the screen shows, which the display has already.
void Moved(HWND hwnd, int x, int y);
void Minimize(HWND hwnd);
void Restore(HWND hwnd);
// The window manager (or, without one, the X server) showed the window as
// an icon or as a window: the model follows, whatever box is up, through
// the system command Windows would send.
void ScreenIconic(HWND hwnd);
void ScreenRestored(HWND hwnd);

// Keys with their modifiers, as a keyboard sends them: a key held down
// repeats its PressKey (the repeats carry Windows' previous-state bit) until
// its ReleaseKey.
enum KeyMods : unsigned { kModAlt = 1, kModShift = 2, kModCtrl = 4 };
void PressKey(HWND hwnd, UINT vk, unsigned mods);
void ReleaseKey(HWND hwnd, UINT vk, unsigned mods);
// Typed text in UTF-8: each character becomes a WM_CHAR in the code page;
// one the code page lacks is refused with a beep, never dropped unheard.
void TypeText(HWND hwnd, const std::string& utf8);

// The left button on a control at (x, y) in its own pixels; `clicks` is 2
// for a double click.
void ButtonDown(HWND control, int x, int y, unsigned mods, int clicks = 1);
void ButtonDrag(HWND control, int x, int y);
void ButtonUp(HWND control, int x, int y);
// The middle button: an edit box pastes the primary selection there.
void MiddleClick(HWND control, int x, int y);
// Text of the screen's clipboard or primary selection, which another program
// offered: the model holds it from now on.
void SelectionFromScreen(Selection which, const std::string& utf8);

// True when the window can take input now (no modal box or dialog blocks it).
bool Accepts(HWND hwnd);

}  // namespace w16::input
