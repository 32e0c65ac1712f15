// Moving a window from the keyboard (the system menu's Move): the arrow
// keys move it, Enter leaves it there, Esc puts it back where it was.
#pragma once

#include "w16api.h"

namespace w16 {

// How far one arrow key moves the window, in pixels.
constexpr int kMoveStep = 8;

void BeginKeyboardMove(HWND hwnd);
// The window being moved (0: none).
HWND MovingWindow();
// Ends the move: the window stays where it is, or goes back.
void EndKeyboardMove(bool keep);
// A keyboard message during the move goes to the move; true when taken.
bool RouteMoveKey(const MSG& msg);

}  // namespace w16
