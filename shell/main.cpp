// The run time's start-up: the options, then the resources and the entry
// routine; without a display for the window, the command line that runs a
// query instead.
#include "shell/options.h"
#include "shell/shell.h"
#include "w16res.h"

static int RunProgram(int argc, char** argv) {
  return RunTask(argc, argv, WinMain, ProgramResources(), ProgramResourceCount(), "HOST [SECONDS]");
}

int main(int argc, char** argv) { return RunCommand(argc, argv, RunProgram); }
