// Asynchronous service and host lookups: their tasks and replies.
#pragma once

#include <cstddef>

namespace w16::sock {

// Forgets every pending task; no reply of theirs is posted or written.
void CancelAllLookups();
size_t PendingLookupCount();

}  // namespace w16::sock
