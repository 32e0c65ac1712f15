// The dialog controls: edit, button and static.
#pragma once

#include "w16res.h"

namespace w16 {

// Creates the control of a template item inside `dlg`; `bx`, `by` are the
// dialog base units (average width and height of the dialog font).
HWND CreateControl(HWND dlg, const DLGITEM16& item, int bx, int by, HINSTANCE inst);
// Keyboard of the open dialog; true when the key was taken.
bool DialogKey(HWND dlg, HWND focus, UINT vk, bool alt, bool shift);
void ClickControl(HWND control);
HWND OpenDialog();
// A key message's lParam carries this bit while Shift is held.
constexpr LPARAM kShiftHeld = 0x00800000;

}  // namespace w16
