// Window commands and menu state.
#pragma once

#include "w16api.h"

// These handlers share one signature so that the frame's tables can hold them; unused parameters
// are left unnamed in the definitions.
LRESULT ExitCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OnFrameClose(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OnInitMenuPopup(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OnFrameActivate(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OnFrameMouseMove(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
