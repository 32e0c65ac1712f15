// The run time's start-up: the resources, then the entry routine; without a
// display for the window, the command line that runs a query instead.
#include "shell/shell.h"
#include "w16res.h"

int main(int argc, char** argv) {
  return RunTask(argc, argv, WinMain, ProgramResources(), ProgramResourceCount(), "HOST [SECONDS]");
}
