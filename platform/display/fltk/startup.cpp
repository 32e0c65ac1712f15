#include "display/fltk/startup.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>
#include <fontconfig/fontconfig.h>

#include "display/fltk/font_cache.h"

// The module is linked with --wrap=XOpenIM: the toolkit's call lands here.
extern "C" XIM __real_XOpenIM(::Display*, XrmDatabase, char*, char*);

namespace w16::fltk {
namespace {

// While set, the toolkit's display set-up finds no input method.
bool g_defer_im = false;

void (*g_fonts_wait)() = nullptr;

void Quiet(const char*, ...) {}

// Every atom the toolkit interns while it opens the display, one round trip
// each unless Xlib has it cached already.
const char* const kToolkitAtoms[] = {
    "WM_DELETE_WINDOW", "WM_PROTOCOLS", "_MOTIF_WM_HINTS", "TARGETS", "CLIPBOARD", "TIMESTAMP",
    "PRIMARY_TIMESTAMP", "CLIPBOARD_TIMESTAMP", "XdndAware", "XdndSelection", "XdndEnter", "XdndTypeList",
    "XdndPosition", "XdndLeave", "XdndDrop", "XdndStatus", "XdndActionCopy", "XdndFinished", "text/uri-list",
    "text/plain;charset=UTF-8", "text/plain;charset=utf-8", "text/plain", "TEXT", "COMPOUND_TEXT",
    "UTF8_STRING", "image/bmp", "image/png", "INCR", "_NET_WM_PID", "_NET_WM_NAME", "_NET_WM_ICON_NAME",
    "_NET_SUPPORTING_WM_CHECK", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_FULLSCREEN_MONITORS",
    "_NET_WORKAREA", "_NET_WM_ICON", "_NET_ACTIVE_WINDOW",
    // The display's own, read when the window first maps.
    "WM_STATE",
};

}  // namespace

void FontsLoadedBy(void (*wait)()) { g_fonts_wait = wait; }

void FontsReady() {
  if (!g_fonts_wait) return;
  auto wait = g_fonts_wait;
  g_fonts_wait = nullptr;
  wait();
}

bool FontsInstalled() {
  // A font cache that holds names fonts matched from files that are still
  // there: no need to wait for the configuration to say so.
  if (FontCacheAnswers()) return true;
  FontsReady();
  if (!FcInit()) return false;
  FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
  return fonts && fonts->nfont > 0;
}

void StartToolkit(::Display* d) {
  // XInternAtoms fills Xlib's atom cache, where the toolkit's own calls find
  // them.
  constexpr int kCount = sizeof kToolkitAtoms / sizeof kToolkitAtoms[0];
  Atom atoms[kCount];
  XInternAtoms(d, const_cast<char**>(kToolkitAtoms), kCount, False, atoms);
  // No input method yet: the toolkit warns that there is none, which is
  // what is meant, and tries again on the events that follow, when its
  // window takes the focus, after it has painted.
  auto warning = Fl::warning;
  Fl::warning = Quiet;
  g_defer_im = true;
  fl_open_display(d);
  g_defer_im = false;
  Fl::warning = warning;
  // The font library's own set-up for this display (the render extension's
  // formats, the display's font defaults: round trips to the server), done
  // while the font configuration loads.
  XftDefaultHasRender(d);
}

}  // namespace w16::fltk

extern "C" XIM __wrap_XOpenIM(::Display* d, XrmDatabase db, char* name, char* cls) {
  if (w16::fltk::g_defer_im) return nullptr;
  return __real_XOpenIM(d, db, name, cls);
}
