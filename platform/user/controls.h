// The dialog controls: edit, button and static.
#pragma once

#include "user/window.h"
#include "w16res.h"

namespace w16 {

// Creates the control of a template item inside `dlg`; `bx`, `by` are the
// dialog base units (average width and height of the dialog font).
HWND CreateControl(HWND dlg, const DLGITEM16& item, int bx, int by, HINSTANCE inst);
// Keyboard of the open dialog; true when the key was taken.
bool DialogKey(HWND dlg, HWND focus, UINT vk, bool alt, bool shift);
// A character typed while the focus is on a control that takes none: the
// mnemonic it names acts. True when one did.
bool DialogChar(HWND dlg, char c);
// Moves the focus as the dialog manager does: an edit box's text is then
// selected whole.
void DialogFocus(HWND control);
void ClickControl(HWND control);
// Presses a button as a click does: a check box toggles, then the dialog
// hears BN_CLICKED.
void ClickButton(HWND control);
LRESULT ButtonProc(HWND hwnd, Window& w, UINT msg, WPARAM wParam, LPARAM lParam);
HWND OpenDialog();
// A key message's lParam carries this bit while Shift is held.
constexpr LPARAM kShiftHeld = 0x00800000;
// ... and this one while Ctrl is held.
constexpr LPARAM kCtrlHeld = 0x00400000;

}  // namespace w16
