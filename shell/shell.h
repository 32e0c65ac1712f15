// The application shell: entry routine, main window and its tables.
#pragma once

#include "w16api.h"

extern HINSTANCE AppInstance;
extern HWND MainWindow;
extern HMENU MainMenu;
extern HCURSOR CurrentCursor;
extern WORD CommandLineMode;
extern WORD QueryBusy;
// The task's exit code: 0 in the interactive mode; in command-line mode 1
// until the query's time has been received and reported.
extern WORD ExitCode;

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show_command);
BOOL ParseCommandLine(LPCSTR command_line);
ATOM RegisterFrameClass(HINSTANCE instance);
BOOL CreateFrameWindow(HINSTANCE instance, int show_command);
LRESULT FRAMEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DispatchFrameCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OnFrameCreate(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OnFrameDestroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void SetFrameTitle(LPCSTR text);
void RepaintFrame();

// The resource script: menu, icon, version, dialogs and the string table.
struct RESOURCE16;
const RESOURCE16* ProgramResources();
int ProgramResourceCount();
