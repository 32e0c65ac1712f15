// errno values and resolver results turned into Windows Sockets codes. One
// table each, in errors.cpp.
#pragma once

namespace w16::sock {

// 0 for 0; an unknown value becomes WSAENETDOWN, the stack's general failure.
int WsaFromErrno(int error);
// A getaddrinfo result (EAI_*); 0 for 0.
int WsaFromResolver(int eai);

}  // namespace w16::sock
