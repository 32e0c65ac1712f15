// The edit box: one line of text with a caret and a selection, edited by
// the keys and the mouse as a person expects, with one step of undo, the
// clipboard and the primary selection.
#pragma once

#include <string>

#include "user/window.h"

namespace w16 {

// Text starts this far in from the box's left edge and must end as far from
// its right: the sunken border and a pixel of room. Displays draw there.
constexpr int kEditMargin = 3;

LRESULT EditProc(HWND hwnd, Window& w, UINT msg, WPARAM wParam, LPARAM lParam);
// The program set the text: the caret goes to its start.
void EditTextSet(Window& w);
// Selects the whole text, as the dialog manager does when the focus comes in
// by the keyboard, so that typing replaces it.
void EditSelectAll(HWND hwnd);
// The selection as [start, end) character positions.
int EditSelectionStart(const Window& w);
int EditSelectionEnd(const Window& w);
// Pixels of text scrolled out on the left, and the width of text[from, to)
// in the box's font: what the display draws, the model hit-tests.
int EditScrollPixels(const Window& w);
int EditTextWidth(const Window& w, int from, int to);

}  // namespace w16
