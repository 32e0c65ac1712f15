// The 16-bit USER, GDI and KERNEL operations the program calls.
#pragma once

#include <cstdarg>

#include "w16types.h"

// ---- KERNEL: local heap --------------------------------------------------
HLOCAL LocalAlloc(UINT flags, UINT bytes);
HLOCAL LocalFree(HLOCAL mem);  // 0 on success, the handle on failure
void* LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
UINT LocalSize(HLOCAL mem);

// ---- KERNEL: strings -----------------------------------------------------
int lstrlen(LPCSTR s);
LPSTR lstrcpy(LPSTR dst, LPCSTR src);
LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int size);
LPSTR lstrcat(LPSTR dst, LPCSTR src);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
// Formatted output into a buffer of at most 1024 characters; returns the
// count written, without the terminator.
int wsprintf(LPSTR out, LPCSTR format, ...);
int wvsprintf(LPSTR out, LPCSTR format, va_list args);

// ---- KERNEL: module, resources, procedure instances ----------------------
int GetModuleFileName(HINSTANCE inst, LPSTR out, int size);
int LoadString(HINSTANCE inst, UINT id, LPSTR out, int size);
DLGPROC MakeProcInstance(DLGPROC proc, HINSTANCE inst);
void FreeProcInstance(DLGPROC proc);

// ---- KERNEL: private profile files ---------------------------------------
// Files live in the profile directory (docs/settings.md); a name's directory
// part is ignored. Every call reads the file afresh; a write replaces it
// atomically and keeps its other lines.
// GetPrivateProfileInt reads leading blanks, an optional sign and decimal
// digits ("abc" gives 0, a missing key `def`) and returns the low 16 bits,
// meant to be read as signed: "70000" gives 4464, "65535" gives 0xFFFF (-1).
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, int size, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// ---- USER: classes and windows -------------------------------------------
struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

ATOM RegisterClass(const WNDCLASS* wc);
HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE inst, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL ShowWindow(HWND hwnd, int cmd);
void UpdateWindow(HWND hwnd);
void SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR out, int size);
int GetWindowTextLength(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
void GetWindowRect(HWND hwnd, RECT* rect);
void GetClientRect(HWND hwnd, RECT* rect);
HWND GetParent(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);

// ---- USER: messages --------------------------------------------------------
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int code);

// ---- USER: timers ----------------------------------------------------------
UINT SetTimer(HWND hwnd, UINT id, UINT ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// ---- USER: menus -----------------------------------------------------------
HMENU GetMenu(HWND hwnd);
HMENU GetSubMenu(HMENU menu, int pos);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int pos);
BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags);
BOOL CheckMenuItem(HMENU menu, UINT item, UINT flags);  // returns previous state, or -1
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR out, int size, UINT flags);
void DrawMenuBar(HWND hwnd);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
HMENU LoadMenu(HINSTANCE inst, LPCSTR name);

// ---- USER: message boxes, cursors, icons, help -----------------------------
int MessageBox(HWND owner, LPCSTR text, LPCSTR title, UINT style);
void MessageBeep(UINT type);
HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HICON LoadIcon(HINSTANCE inst, LPCSTR name);
BOOL WinHelp(HWND hwnd, LPCSTR file, UINT command, DWORD data);

// ---- USER: scroll bars -----------------------------------------------------
void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
void GetScrollRange(HWND hwnd, int bar, int* min, int* max);

// ---- USER: dialogs ---------------------------------------------------------
int DialogBox(HINSTANCE inst, LPCSTR template_name, HWND owner, DLGPROC proc);
void EndDialog(HWND dlg, int result);
HWND GetDlgItem(HWND dlg, int id);
void SetDlgItemText(HWND dlg, int id, LPCSTR text);
int GetDlgItemText(HWND dlg, int id, LPSTR out, int size);
void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed);
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL is_signed);
void CheckDlgButton(HWND dlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int id);

// ---- GDI -------------------------------------------------------------------
struct TEXTMETRIC {
  INT16 tmHeight;
  INT16 tmAscent;
  INT16 tmDescent;
  INT16 tmInternalLeading;
  INT16 tmExternalLeading;
  INT16 tmAveCharWidth;
  INT16 tmMaxCharWidth;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};

HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);
HBRUSH CreateSolidBrush(COLORREF color);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
