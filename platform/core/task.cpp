// The run time's start-up code: clock, resources, display, command line,
// entry.
#include <cstdio>
#include <cstring>
#include <string>

#include "clock/clock.h"
#include "core/process.h"
#include "display/display.h"
#include "kernel/resources.h"
#include "w16res.h"

namespace {

const char* ProgramName(int argc, char** argv) {
  if (argc < 1 || !argv[0] || !*argv[0]) return "veskorn";
  const char* slash = std::strrchr(argv[0], '/');
  return slash ? slash + 1 : argv[0];
}

bool Blank(const std::string& text) { return text.find_first_not_of(" \t\n\r\v\f") == std::string::npos; }

}  // namespace

int RunTask(int argc, char** argv, WINMAINPROC entry, const RESOURCE16* resources, int count, const char* usage) {
  w16::PrepareProcess();
  const char* name = ProgramName(argc, argv);
  // Before any window: a clock choice that is not understood must not fall
  // back to the real clock, which a dry run would then set.
  std::string error;
  std::unique_ptr<w16::Clock> clock = w16::ClockFromEnvironment(&error);
  if (!clock) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 2;
  }
  w16::InstallClock(std::move(clock));

  w16::InstallResources(resources, count);
  w16::InstallDisplay(w16::ChooseDisplay());
  // The command line is the text behind the program name. A blank first
  // argument (`veskorn "$HOST" 30` with HOST unset) names no host: joined,
  // the correction would pass for one.
  std::string line;
  if (argc > 1 && !Blank(argv[1])) {
    for (int i = 1; i < argc; ++i) {
      if (i > 1) line += ' ';
      line += argv[i];
    }
  }
  // A window that nobody can use would wait for ever. Without its module
  // no X display would help: name the package that brings it.
  if (usage && Blank(line) && !w16::TheDisplay().Drivable()) {
    if (!w16::FltkModuleInstalled())
      std::fprintf(stderr, "%s: the window needs the %s package; to run a query without it: %s %s\n", name,
                   w16::FltkModulePackage(), name, usage);
    else
      std::fprintf(stderr, "%s: the window needs an X display; to run a query without one: %s %s\n", name, name,
                   usage);
    w16::InstallDisplay(nullptr);
    return 2;
  }
  std::string buffer = line;
  int code = entry(w16::kTaskInstance, 0, buffer.data(), SW_SHOWNORMAL);
  w16::InstallDisplay(nullptr);
  return code;
}
