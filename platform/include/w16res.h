// Resources: the program's menus, string table, icons and dialog templates
// are C++ tables handed to the platform by the start-up code, found again by
// name as a resource script's would be.
#pragma once

#include "w16types.h"

// A menu template: items in order; MF_POPUP opens a nested popup whose items
// follow until an item flagged MF_END.
#define MF_END 0x0080
struct MENUITEM16 {
  UINT flags;
  UINT id;
  LPCSTR text;
};

struct STRINGRES16 {
  UINT id;
  LPCSTR text;
};

// An icon: `height` rows of `width` characters, each a key of `palette`
// (a character and its RGB colour); ' ' is transparent.
struct ICONCOLOR16 {
  char key;
  COLORREF color;
};
struct ICONRES16 {
  int width;
  int height;
  const ICONCOLOR16* palette;
  int colors;
  const char* const* rows;
};

// A dialog template, in dialog units.
struct DLGITEM16 {
  LPCSTR class_name;  // "edit", "button", "static"
  LPCSTR text;
  INT16 id;
  DWORD style;
  INT16 x, y, cx, cy;
};
struct DLGTEMPLATE16 {
  DWORD style;
  INT16 x, y, cx, cy;
  LPCSTR caption;
  INT16 point_size;
  LPCSTR font;
  const DLGITEM16* items;
  int count;
};

struct VERSIONRES16 {
  DWORD file_version_ms, file_version_ls;
  DWORD product_version_ms, product_version_ls;
  DWORD flags;     // e.g. VS_FF_PRERELEASE
  DWORD os;        // VOS__WINDOWS16
  DWORD file_type; // VFT_APP
  LPCSTR block;    // "040904E4"
  const STRINGRES16* strings;  // id unused: text pairs "Name", "Value" in order
  int count;
};
#define VS_FF_PRERELEASE 0x00000002L
#define VOS__WINDOWS16 0x00000001L
#define VFT_APP 0x00000001L

enum {
  RT16_MENU = 4,
  RT16_DIALOG = 5,
  RT16_STRING = 6,
  RT16_ICON = 14,
  RT16_VERSION = 16,
};

struct RESOURCE16 {
  int type;
  LPCSTR name;       // null for the string table
  const void* data;  // MENUITEM16[], STRINGRES16[], ICONRES16, DLGTEMPLATE16, VERSIONRES16
  int count;         // items of an array
};

typedef int (*WINMAINPROC)(HINSTANCE, HINSTANCE, LPSTR, int);

// The run time's start-up: picks the clock, installs the resources, picks
// the display, builds the command line from the arguments and calls the
// entry routine. A clock choice it does not know ends the task with 2 before
// anything else. `usage`, when given, is the command line that runs the
// program without a window ("HOST [SECONDS]"): with an empty command line on
// a display that nobody can drive, the task says so and ends with 2.
int RunTask(int argc, char** argv, WINMAINPROC entry, const RESOURCE16* resources, int count,
            const char* usage = nullptr);
