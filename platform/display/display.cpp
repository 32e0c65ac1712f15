#include "display/display.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/font_preload.h"
#include "display/headless/headless.h"
#include "display/terminal/terminal.h"

namespace w16 {

void Display::Wait(std::vector<pollfd>& fds, int timeout_ms) {
  int r;
  do {
    r = poll(fds.data(), fds.size(), timeout_ms);
  } while (r < 0 && errno == EINTR && timeout_ms < 0);
}

namespace {

std::unique_ptr<Display>& Slot() {
  static std::unique_ptr<Display> d;
  return d;
}

// The FLTK display lives in a module beside the executable, loaded only when
// it will be used. Empty when the executable's path cannot be read.
std::string FltkModulePath() {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  exe[n] = '\0';
  std::string dir(exe);
  dir = dir.substr(0, dir.rfind('/') + 1);
  return dir + CLOCKWELL_FLTK_MODULE;
}

std::unique_ptr<Display> LoadFltk(std::string* why) {
  std::string path = FltkModulePath();
  if (path.empty()) return nullptr;
  if (access(path.c_str(), F_OK) != 0) {
    *why = "no " + path;
    return nullptr;
  }
  PreloadFonts();
  // Bound as called: the build checks that the program exports all the
  // module takes from it (scripts/check-module-symbols.sh).
  void* lib = dlopen(path.c_str(), RTLD_LAZY | RTLD_GLOBAL);
  if (!lib) {
    // A module that is there but does not load is a broken installation:
    // say why before falling back to the terminal.
    const char* e = dlerror();
    std::fprintf(stderr, "veskorn: %s\n", e ? e : "cannot load the FLTK display");
    *why = "the display module does not load";
    DropPreloadedFonts();
    return nullptr;
  }
  // The display waits for the fonts through the callback it is given.
  using Make = Display* (*)(void (*)());
  auto make = reinterpret_cast<Make>(dlsym(lib, "w16_make_fltk_display"));
  Display* display = make ? make(FontsPreloaded) : nullptr;
  if (!display) {
    *why = make ? "cannot open the X display" : "the display module has no entry";
    DropPreloadedFonts();  // the load is of no use
  }
  return std::unique_ptr<Display>(display);
}

}  // namespace

std::unique_ptr<Display> ChooseDisplay() {
  const char* want = std::getenv("CLOCKWELL_DISPLAY");
  std::string kind = want ? want : "";
  if (kind == "headless") return MakeHeadlessDisplay();
  if (kind == "terminal") return std::make_unique<TerminalDisplay>();
  const char* x = std::getenv("DISPLAY");
  if (kind == "fltk" || (kind.empty() && x && *x)) {
    std::string why;
    if (auto d = LoadFltk(&why)) return d;
    // Asked for by name, its absence is worth a word.
    if (kind == "fltk") std::fprintf(stderr, "veskorn: no FLTK display (%s): the terminal serves\n", why.c_str());
  }
  return std::make_unique<TerminalDisplay>();
}

Display& TheDisplay() {
  if (!Slot()) Slot() = MakeHeadlessDisplay();
  return *Slot();
}

void InstallDisplay(std::unique_ptr<Display> display) { Slot() = std::move(display); }

bool FltkModuleInstalled() {
  std::string path = FltkModulePath();
  return !path.empty() && access(path.c_str(), F_OK) == 0;
}

const char* FltkModulePackage() { return CLOCKWELL_FLTK_PACKAGE; }

}  // namespace w16
