// What the process sets up before anything else runs: standard descriptors
// that are always open, writes to a closed pipe that fail instead of
// killing, and the signals that ask the program to end turned into a close
// of its main window on the loop's own thread.
#pragma once

namespace w16 {

// Puts /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file or socket opened later takes one of their numbers; ignores
// SIGPIPE; and makes SIGTERM, SIGINT and SIGHUP ask for a close. Called
// first thing, before any file or socket is opened or a thread started.
void PrepareProcess();

// The descriptor that turns readable when a stop signal came (-1 before
// PrepareProcess), for the loop to watch.
int StopSignalDescriptor();

// Takes what the descriptor holds; true when a stop was asked for since the
// last call.
bool TakeStopSignal();

}  // namespace w16
