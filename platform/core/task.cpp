// The run time's start-up code: resources, display, command line, entry.
#include <string>

#include "display/display.h"
#include "kernel/resources.h"
#include "w16res.h"

int RunTask(int argc, char** argv, WINMAINPROC entry, const RESOURCE16* resources, int count) {
  w16::InstallResources(resources, count);
  w16::InstallDisplay(w16::ChooseDisplay());
  // The command line is the text behind the program name.
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  std::string buffer = line;
  int code = entry(w16::kTaskInstance, 0, buffer.data(), SW_SHOWNORMAL);
  w16::InstallDisplay(nullptr);
  return code;
}
