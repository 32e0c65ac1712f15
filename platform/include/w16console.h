// What a command-line run prints on a terminal, and where. The program says
// what kind of line comes next; the terminal display routes it: progress and
// results to standard output, warnings and errors to standard error (with
// the journal's priority prefix when standard error is the journal). Other
// displays keep the kind and print nothing.
#pragma once

#include "w16types.h"

#define CONSOLE_PROGRESS 0
#define CONSOLE_RESULT 1
#define CONSOLE_WARNING 2
#define CONSOLE_ERROR 3

// The kind of the caption lines (and boxes) that follow, until the next call.
void ConsoleLineKind(int kind);
// Quiet: only results, warnings and errors are printed.
void ConsoleQuiet(BOOL quiet);

// A text as it stands, on standard output or standard error (usage, version).
#define CONSOLE_OUT 1
#define CONSOLE_ERR 2
void ConsoleWrite(int stream, LPCSTR text);
