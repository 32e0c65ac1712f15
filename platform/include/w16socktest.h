// Test hooks of the sockets layer, beside the fault injection of w16test.h
// (which makes the *start* of a lookup fail). The program never includes it.
#pragma once

#include "w16test.h"

namespace w16test {

// Lookups started while stalling is on never answer: they stay pending until
// cancelled or until the platform is reset. They do not hold the loop, so
// the simulated clock runs on and a watchdog can fire.
void StallLookups(bool on);                 // both kinds
void StallLookup(Op kind, bool on);         // Op::GetServByName or Op::GetHostByName

// The next `count` lookups of `kind` complete with `error` instead of being
// looked up (the reply's error word; its length word is 0). Error 0 clears.
void LookupReplyError(Op kind, int error, int count = 1);

// Sockets and lookup tasks open right now.
size_t OpenSockets();
size_t PendingLookups();

}  // namespace w16test
