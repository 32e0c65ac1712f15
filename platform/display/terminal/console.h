// The one place where a command-line run's lines meet standard output and
// standard error.
#pragma once

#include <string>

namespace w16 {

// The kind ConsoleLineKind last gave.
int ConsoleKind();
// One line of the run (no line feed) of the given kind, where it belongs:
// nothing, standard output or standard error.
void ConsoleLine(const std::string& line, int kind);
// The kind of a box's line: the kind in force when it is a failure's, else
// what its icon says (a stop sign is an error, anything else a warning).
int BoxKind(unsigned style);

}  // namespace w16
