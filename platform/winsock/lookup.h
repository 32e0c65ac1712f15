// Asynchronous service and host lookups: their tasks and replies.
#pragma once

#include <cstddef>

namespace w16::sock {

class ResolverPool;

// What the tests set of the lookups, per kind (kService, kHost).
struct LookupHooks {
  bool stall[2] = {false, false};
  int reply_error[2] = {0, 0};
  int reply_count[2] = {0, 0};
  bool on_threads = false;
};

// Forgets every pending task; no reply of theirs is posted or written.
void CancelAllLookups();
size_t PendingLookupCount();

// For the test hooks.
LookupHooks& TheLookupHooks();
ResolverPool& TheResolverPool();

}  // namespace w16::sock
