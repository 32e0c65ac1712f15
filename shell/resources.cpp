// The resource script: menu, icon and version, and the table of every
// resource of the program.
#include "messages/messages.h"
#include "settings/dialogs.h"
#include "shell/shell.h"
#include "w16res.h"
#include "zotar.h"

// Describes the program's resources as static tables and hands them to the start-up code as one
// array. The menu is a flat list: a popup row is followed by its items, and MF_END marks the last
// entry of a level. The dialogs are defined with their procedures and only referred to here.
// ProgramResources adds the message strings at run time. The history code relies on Host being the
// first popup and on its four items, so a change to that menu must be matched there.
static const MENUITEM16 ZotarMenu[] = {
    {MF_POPUP, 0, "H&ost"},
    {MF_STRING, IDM_OPEN, "&Open"},
    {MF_STRING, IDM_SETUP, "&Setup..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, IDM_EXIT, "E&xit"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_STRING, IDM_HELPINDEX, "&Index"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, IDM_ABOUT, "&About..."},
};

// A clock face: 32 by 32 in the 16 colours of the classic palette.
static const ICONCOLOR16 IconPalette[] = {
    {'k', RGB(0, 0, 0)},       {'w', RGB(255, 255, 255)}, {'g', RGB(128, 128, 128)}, {'s', RGB(192, 192, 192)},
    {'b', RGB(0, 0, 128)},     {'B', RGB(0, 0, 255)},     {'r', RGB(128, 0, 0)},     {'R', RGB(255, 0, 0)},
    {'y', RGB(128, 128, 0)},   {'Y', RGB(255, 255, 0)},   {'c', RGB(0, 128, 128)},   {'C', RGB(0, 255, 255)},
    {'m', RGB(128, 0, 128)},   {'M', RGB(255, 0, 255)},   {'n', RGB(0, 128, 0)},     {'N', RGB(0, 255, 0)},
};

// There are 32 strings of 32 characters, one character to a pixel. The letters are those of
// IconPalette, where case matters: 'y' is dark yellow and 'Y' bright. A space has no palette
// entry.
static const char* const IconRows[] = {
    "                                ",
    "           kkkkkkkkkk           ",
    "        kkkYYYYYYYYYYkkk        ",
    "      kkYYYYYYYYYYYYYYYYkk      ",
    "     kYYYYkkkkkkkkkkkkYYYYk     ",
    "    kYYYkkwwwwwwkwwwwwwkkYYYk   ",
    "   kYYkkwwwwwwwwkwwwwwwwwkkYYk  ",
    "  kYYkwwwkwwwwwwwwwwwwwkwwwkYYk ",
    "  kYkwwwwwwwwwwwwwwwwwwwwwwwkYk ",
    " kYkwwwwwwwwwwwwkwwwwwwwwwwwwkYk",
    " kYkwwkwwwwwwwwwkwwwwwwwwwkwwkYk",
    " kYkwwwwwwwwwwwwkwwwwwwwwwwwwkYk",
    "YkwwwwwwwwwwwwwkwwwwwwwwwwwwwkYk",
    "YkwwwwwwwwwwwwwkwwwwwwwwwwwwwkYk",
    "YkwwwwwwwwwwwwwkwwwwwwwwwwwwwkYk",
    "YkkwwwwwwwwwwwwRwwwwwwwwwwwwkkYk",
    "YkwwwwwwwwwwwwwkkkkkkkkwwwwwwkYk",
    "YkwwwwwwwwwwwwwwwwwwwwwwwwwwwkYk",
    "YkwwwwwwwwwwwwwwwwwwwwwwwwwwwkYk",
    " kYkwwwwwwwwwwwwwwwwwwwwwwwwwkYk",
    " kYkwwkwwwwwwwwwwwwwwwwwwwkwwkYk",
    " kYkwwwwwwwwwwwwwwwwwwwwwwwwwkYk",
    "  kYkwwwwwwwwwwwwwwwwwwwwwwwkYk ",
    "  kYYkwwwkwwwwwwwwwwwwwkwwwkYYk ",
    "   kYYkkwwwwwwwwkwwwwwwwwkkYYk  ",
    "    kYYYkkwwwwwwkwwwwwwkkYYYk   ",
    "     kYYYYkkkkkkkkkkkkYYYYk     ",
    "      kkYYYYYYYYYYYYYYYYkk      ",
    "        kkkYYYYYYYYYYkkk        ",
    "       kggkkkkkkkkkkkkggk       ",
    "      kgggk          kgggk      ",
    "      kkkkk          kkkkk      ",
};

// The sizes and the 16 palette entries are written out by hand and have to agree with the two
// arrays.
static const ICONRES16 ZotarIcon = {32, 32, IconPalette, 16, IconRows};

// The version is the package changelog's; the build defines it.
static const STRINGRES16 VersionStrings[] = {
    {0, "CompanyName"},     {0, "Clockwell developers"},
    {0, "FileDescription"}, {0, "Clockwell network time client"},
    {0, "FileVersion"},     {0, CLOCKWELL_VERSION},
    {0, "InternalName"},    {0, "ZOTAR"},
    {0, "LegalCopyright"},  {0, "Copyright the Clockwell developers"},
    {0, "OriginalFilename"}, {0, "VESKORN.EXE"},
    {0, "ProductName"},     {0, "Clockwell"},
    {0, "ProductVersion"},  {0, CLOCKWELL_VERSION_COMMAS},
};

// The file version and the product version are given the same numbers. The strings alternate
// between name and value, so the count passed is 16 for eight pairs.
static const VERSIONRES16 ZotarVersion = {
    CLOCKWELL_VERSION_MS, CLOCKWELL_VERSION_LS, CLOCKWELL_VERSION_MS, CLOCKWELL_VERSION_LS, VS_FF_PRERELEASE, VOS__WINDOWS16, VFT_APP, "040904E4",
    VersionStrings, static_cast<int>(sizeof VersionStrings / sizeof VersionStrings[0]),
};

// Not const, because the last row is completed at run time. The string row has to stay last, since
// ProgramResources finds it by position.
static RESOURCE16 Resources[] = {
    {RT16_MENU, ZOTAR_MENU, ZotarMenu, static_cast<int>(sizeof ZotarMenu / sizeof ZotarMenu[0])},
    {RT16_ICON, ZOTAR_ICON, &ZotarIcon, 1},
    {RT16_VERSION, "1", &ZotarVersion, 1},
    {RT16_DIALOG, ZOTAR_HOSTBOX, &HostBox, 1},
    {RT16_DIALOG, ZOTAR_ABOUTBOX, &AboutBox, 1},
    {RT16_STRING, nullptr, nullptr, 0},
};

const RESOURCE16* ProgramResources() {
  // With six rows this is index 5. Until this function has run, that row holds no data and a count
  // of 0.
  RESOURCE16& strings = Resources[sizeof Resources / sizeof Resources[0] - 1];
  strings.data = StringTableEntries();
  strings.count = StringTableCount();
  return Resources;
}

// Counts the string row too, whether or not it has been filled, so it can be called before or
// after ProgramResources.
int ProgramResourceCount() { return static_cast<int>(sizeof Resources / sizeof Resources[0]); }
