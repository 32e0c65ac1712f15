// The run time's start-up: the resources, then the entry routine.
#include "shell/shell.h"
#include "w16res.h"

int main(int argc, char** argv) {
  return RunTask(argc, argv, WinMain, ProgramResources(), ProgramResourceCount());
}
