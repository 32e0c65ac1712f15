// Basic types and constants of the 16-bit API the program is written against.
// Widths follow the 16-bit platform: WPARAM and handles are 16 bits, LPARAM
// and window procedure results 32 bits.
#pragma once

#include <cstdint>

// Gives the names of the 16-bit API fixed-width host types, so stored values wrap and packed words
// split at 16 bits even where the host's int and pointers are wider. Handles are plain numbers,
// and each handle name is an alias of the same type, so the compiler does not object when one kind
// is passed for another. A message is an MSG, or the four arguments of a WNDPROC; MAKELPARAM packs
// two 16-bit values into its LPARAM, and LOWORD and HIWORD take them out. The constants are the
// API's own numbers, and several sets reuse the same values.
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int16_t INT16;
// Fixed at 32 bits because the host's long may have 64.
typedef int32_t LONG;
// Arithmetic is done in int and wraps only when stored back: 0xFFFF + 1 is 65536, but 0 once
// assigned to a UINT.
typedef uint16_t UINT;
// A wider value is cut to its low 16 bits, so a flag test such as `x & 0x10000` must be compared
// with 0 before it is stored here.
typedef int16_t BOOL;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef BYTE* LPBYTE;

typedef UINT WPARAM;
// Signed and 32 bits wide, so it cannot carry a 64-bit host pointer.
typedef LONG LPARAM;
typedef LONG LRESULT;

typedef WORD HANDLE;
typedef WORD HWND;
typedef WORD HMENU;
typedef WORD HINSTANCE;
typedef WORD HLOCAL;
typedef WORD HDC;
typedef WORD HGDIOBJ;
typedef WORD HFONT;
typedef WORD HBRUSH;
typedef WORD HICON;
typedef WORD HCURSOR;
typedef WORD ATOM;
typedef DWORD COLORREF;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#ifndef NULL
// A plain 0 serves the integer handles as well as pointers.
#define NULL 0
#endif

// The result is unsigned. A signed coordinate needs a cast to INT16: -5 packed as the low word
// comes back as 65531, and as -5 after the cast.
#define LOWORD(l) ((WORD)((DWORD)(l) & 0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)((w) & 0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
// Each half is cut to a WORD first, so a negative low half does not spread its sign into the high
// one: MAKELONG(-1, 2) is 0x0002FFFF.
#define MAKELONG(lo, hi) ((LONG)(((DWORD)(WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | (((WORD)(BYTE)(hi)) << 8)))
#define MAKELPARAM(lo, hi) MAKELONG(lo, hi)
// Red is the lowest byte: RGB(1, 2, 3) is 0x00030201.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)((c) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

// A resource named by number is passed as a pointer whose value is the id.
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))
// Compares the pointer's value only, so a null pointer passes as id 0.
#define IS_INTRESOURCE(p) (((uintptr_t)(p)) <= 0xFFFF)

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Returns 16 bits where a WNDPROC returns 32, so a packed LRESULT does not fit through it.
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT, DWORD);

struct POINT {
  INT16 x;
  INT16 y;
};

// A width is computed in int but may not fit an INT16 again: from -20000 to 20000 is 40000, which
// stores as -25536.
struct RECT {
  INT16 left;
  INT16 top;
  INT16 right;
  INT16 bottom;
};

// The first four fields are in the order in which a WNDPROC takes its arguments.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_MBUTTONUP 0x0208
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define MK_LBUTTON 0x0001
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define WM_USER 0x0400

// Window styles.
#define WS_OVERLAPPED 0x00000000L
// The top bit is set, so styles belong in a DWORD; in a LONG this one turns the value negative.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Two bits, WS_BORDER and WS_DLGFRAME together. A test for a caption must compare the masked value
// with WS_CAPTION, since a nonzero result may be a border alone.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// This and WS_MAXIMIZEBOX reuse the bits of WS_GROUP and WS_TABSTOP; the kind of window decides
// which meaning holds.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW 0x00CF0000L

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002

// The cast makes this -32768, so it compares equal to an INT16 coordinate that holds it; a bare
// 0x8000 would be 32768 and never match.
#define CW_USEDEFAULT ((INT16)0x8000)

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// WM_SIZE types.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1

// WM_ACTIVATE states.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CYMENU 15

// System colours.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20

// System commands.
#define SC_SIZE 0xF000
// Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so mask with 0xFFF0 before
// comparing with these.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

// Menu flags.
#define MF_STRING 0x0000
// The menu flags that are 0 cannot be tested with &; they hold when the opposite bits are clear.
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_SEPARATOR 0x0800
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400

// Message boxes.
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
// The button sets are numbers, not bits: MB_YESNOCANCEL is 3, which is also 1 | 2. Mask first,
// then compare; the icon and default button fields work the same way.
#define MB_TYPEMASK 0x000F
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP 0x0010
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION 0x0040
#define MB_ICONMASK 0x00F0
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_DEFMASK 0x0F00
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Stock objects.
#define WHITE_BRUSH 0
#define BLACK_BRUSH 4
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13

// Standard cursors and icons, named by number.
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
// Same number as IDC_ARROW; only the call it is passed to tells an icon from a cursor.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

// Scroll bars.
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
// The scroll codes start again at 0 and are a separate set from the bar names above.
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8

// Virtual keys.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F4 0x73
#define VK_F10 0x79

// Local heap.
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
// Combines to 0x0040, and LHND to 0x0042.
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)

// Help.
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003

// Dialog styles and control styles.
#define DS_MODALFRAME 0x80L
#define DS_SETFONT 0x40L
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_AUTOHSCROLL 0x0080L
#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L
// Button kinds are numbers in the low bits, as are the SS_ kinds below: BS_AUTOCHECKBOX is 3, so
// testing the bit of BS_CHECKBOX would match it too.
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_BLACKRECT 0x04L

// Control notifications and messages.
#define EN_CHANGE 0x0300
#define BN_CLICKED 0
// Control messages overlap: EM_GETSEL and BM_GETCHECK are both 0x0400, so the number has a meaning
// only together with the class of the window that receives it.
#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
#define EM_LIMITTEXT (WM_USER + 21)
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BST_UNCHECKED 0
#define BST_CHECKED 1
