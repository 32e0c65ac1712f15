// Calls between the platform's USER and GDI pieces.
#pragma once

#include "w16api.h"

namespace w16 {

// Activation: the window becomes the active one and gets WM_ACTIVATE.
void Activate(HWND hwnd);
// A destroyed window leaves the timer list, the paint list and the cursor.
void ForgetWindow(HWND hwnd);
// Modal loops owned by a window end when it is destroyed.
void EndModalLoopsOf(HWND owner);
// The colour of a brush made by CreateSolidBrush or GetStockObject.
COLORREF BrushColor(HBRUSH brush);
// Timers: milliseconds until the next one is due (-1: none), and the next due
// timer as a WM_TIMER message.
int64_t MsToNextTimer();
bool TakeDueTimer(MSG* msg);
// Paint: the next window with an update region, as a WM_PAINT message.
bool TakePaint(MSG* msg);

// One turn of the loop for modal loops: waits for and dispatches one message.
// Returns false when WM_QUIT came (and re-posts it for the outer loop).
bool PumpOne();
// One turn that never blocks, for a display whose own modal loop runs (a
// menu being tracked): descriptors already ready, then one posted, paint or
// due timer message. Returns whether a message was dispatched.
bool PumpReady();

}  // namespace w16
