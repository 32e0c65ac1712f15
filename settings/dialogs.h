// The Setup dialog, the About box and help.
#pragma once

#include "w16api.h"
#include "w16res.h"

// Shares the dialog templates, their procedures and the menu command handlers, so that the frame's
// command table and the resource table can refer to them.
extern char HelpPath[260];

LRESULT SetupCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL HOSTDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT AboutCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL ABOUTDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT HelpIndexCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void MakeHelpPath(HINSTANCE instance, LPSTR path);
void HelpPathFromModule(LPSTR path, int n);

// A const object is local to its file in C++ unless declared extern first, so the files defining
// these templates must include this header.
extern const DLGTEMPLATE16 HostBox;
extern const DLGTEMPLATE16 AboutBox;
