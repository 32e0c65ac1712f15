// The tests' hold on lookups: stalled, failing, hung or slow, and what is
// pending.
#include "w16sock.h"
#include "w16socktest.h"
#include "winsock/lookup.h"
#include "winsock/pool.h"

namespace {

using w16::sock::kHost;
using w16::sock::kService;
using w16::sock::TheLookupHooks;
using w16::sock::TheResolverPool;

}  // namespace

namespace w16test {
namespace {

// Gives only 0 or 1, the two slots of the hook arrays; every operation other than GetServByName
// shares the host slot.
int KindOf(Op op) { return op == Op::GetServByName ? kService : kHost; }

}  // namespace

void StallLookups(bool on) {
  TheLookupHooks().stall[kService] = on;
  TheLookupHooks().stall[kHost] = on;
}

void StallLookup(Op kind, bool on) { TheLookupHooks().stall[KindOf(kind)] = on; }

void LookupsOnThreads(bool on) { TheLookupHooks().on_threads = on; }

void HangResolverThreads(bool on) { TheResolverPool().Hang(on); }

void SlowResolverThreads(bool on) { TheResolverPool().Linger(on); }

// Counts threads stopped at the hang, not queued jobs. The pool makes at most four threads, so
// waiting for five runs out the time and gives false.
bool AwaitHungLookups(size_t count, int bound_ms) { return TheResolverPool().AwaitHeld(count, bound_ms); }

size_t ResolverThreads() { return TheResolverPool().Threads(); }

// Error 0 also zeroes the count, so lifting the hook leaves no old count behind.
void LookupReplyError(Op kind, int error, int count) {
  TheLookupHooks().reply_error[KindOf(kind)] = error;
  TheLookupHooks().reply_count[KindOf(kind)] = error ? count : 0;
}

size_t PendingLookups() { return w16::sock::PendingLookupCount(); }

}  // namespace w16test
