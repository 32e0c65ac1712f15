// WSAAsyncSelect's notifications, with Windows' re-enabling rules, through
// the loop's one poll.
#pragma once

#include "winsock/table.h"

namespace w16::sock {

// Recomputes what the socket's watch waits for.
void Rearm(Socket& s);
// A connect under way whose outcome is already known (failed at once):
// FD_CONNECT comes at the loop's next turn.
void PostConnectLater(Socket& s, int error);
// Brings a connect under way up to date when nothing watches it.
void SettleConnect(Socket& s);
// Something the socket keeps for recv (a refusal) is there to read, as data
// would be: FD_READ, if it may come, and nothing more until recv or a new
// selection.
void ReadableAgain(Socket& s);

}  // namespace w16::sock
