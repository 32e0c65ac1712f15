// The command line's options: what comes before the host and starts with
// "-". They are read before anything else runs and applied to the settings
// once the settings file has been read.
#pragma once

#include "w16api.h"

#define PROTOCOL_SETTINGS 0  // as the settings file says
#define PROTOCOL_TCP 1
#define PROTOCOL_UDP 2
#define PROTOCOL_NTP 3

struct RUNOPTIONS {
  INT16 PrintOnly;  // -p: never set the clock
  INT16 Protocol;   // PROTOCOL_*
  INT16 Family;     // 0, 4 or 6
  WORD Port;        // 0: the service's
  INT16 Slew;       // -a
  INT16 Quiet;      // -q
};

extern RUNOPTIONS RunOptions;

// What ReadOptions found.
#define OPTIONS_RUN 0      // run with the arguments behind the options
#define OPTIONS_HELP 1     // the usage was asked for
#define OPTIONS_VERSION 2  // the version was asked for
#define OPTIONS_BAD 3      // a usage error; `problem` says what

// Reads the options of `args` (the arguments behind the program's name) into
// RunOptions; `*first` becomes the index of the first argument that is not
// one. `problem` gets a one-line message for OPTIONS_BAD.
INT16 ReadOptions(int count, char** args, int* first, LPSTR problem, int problem_size);

// The settings and the output as the options ask, for a command-line run.
void ApplyOptions();

// The usage text, as --help prints it.
LPCSTR UsageText();
// "veskorn (Clockwell) VERSION" and a line feed.
LPCSTR VersionText();

// The whole command line: options answered here (help, version, a usage
// error on standard error), then the rest run by `run`. Returns the exit code.
int RunCommand(int argc, char** argv, int (*run)(int argc, char** argv));
