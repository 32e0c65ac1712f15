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

// Every lookup goes to a resolver thread, also one that local files answer
// at once (so a test can drive the threads without a name server).
void LookupsOnThreads(bool on);
// Resolver threads hold each lookup before it starts, as a name server
// that never answers would, until this is turned off or the platform reset.
// The tasks stay pending and hold the loop, as real lookups do.
void HangResolverThreads(bool on);
// Waits, at most `bound_ms` of real time, until `count` lookups are held so.
bool AwaitHungLookups(size_t count, int bound_ms);
// Resolver threads pause after handing back each answer, before they look
// for the next lookup, until this is turned off or the platform reset.
void SlowResolverThreads(bool on);
// Resolver threads made since the program started.
size_t ResolverThreads();

// Sockets and lookup tasks open right now.
size_t OpenSockets();
// The local port a socket is bound to (host order), or 0.
uint16_t LocalPort(SOCKET s);
size_t PendingLookups();

}  // namespace w16test
