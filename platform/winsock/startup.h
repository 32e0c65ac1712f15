// State shared by the calls: whether WSAStartup has run, the last error.
#pragma once

namespace w16::sock {

bool Started();
// Records `error` as the last error; returns SOCKET_ERROR for the caller to
// pass on.
int Fail(int error);
// An injected fault's error, or the stack's general failure when the test
// gave none.
int FaultError(int error);

}  // namespace w16::sock
