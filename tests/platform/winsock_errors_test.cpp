// The system's errors as Windows Sockets codes: the ones the program and
// the loop depend on, and the fallbacks.
#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>

#include "w16sockerr.h"
#include "winsock/errors.h"

namespace {

using w16::sock::WsaFromErrno;
using w16::sock::WsaFromResolver;

TEST(WinsockErrors, ErrnoValues) {
  struct Case {
    int from, to;
  } cases[] = {
      {0, 0},
      {EAGAIN, WSAEWOULDBLOCK},
      {EINPROGRESS, WSAEWOULDBLOCK},  // a connect under way would block
      {ECONNREFUSED, WSAECONNREFUSED},
      {ETIMEDOUT, WSAETIMEDOUT},
      {ENETUNREACH, WSAENETUNREACH},
      {EHOSTUNREACH, WSAEHOSTUNREACH},
      {ECONNRESET, WSAECONNRESET},
      {EPIPE, WSAECONNRESET},
      {EMSGSIZE, WSAEMSGSIZE},
      {ENOTCONN, WSAENOTCONN},
      {EISCONN, WSAEISCONN},
      {EALREADY, WSAEALREADY},
      {EADDRINUSE, WSAEADDRINUSE},
      {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
      {EACCES, WSAEACCES},
      {EMFILE, WSAEMFILE},
      {ENFILE, WSAEMFILE},
      {ENOBUFS, WSAENOBUFS},
      {ENOMEM, WSAENOBUFS},
      {EINVAL, WSAEINVAL},
      {EAFNOSUPPORT, WSAEAFNOSUPPORT},
      {ENOENT, WSAENETDOWN},  // not a network error: the stack's general failure
      {99999, WSAENETDOWN},
  };
  for (const Case& c : cases) EXPECT_EQ(WsaFromErrno(c.from), c.to) << "errno " << c.from;
}

TEST(WinsockErrors, ResolverResults) {
  struct Case {
    int from, to;
  } cases[] = {
      {0, 0},
      {EAI_NONAME, WSAHOST_NOT_FOUND},
      {EAI_AGAIN, WSATRY_AGAIN},
      {EAI_NODATA, WSANO_DATA},
      {EAI_FAIL, WSANO_RECOVERY},
      {EAI_MEMORY, WSANO_RECOVERY},
      {EAI_SYSTEM, WSANO_RECOVERY},
  };
  for (const Case& c : cases) EXPECT_EQ(WsaFromResolver(c.from), c.to) << "EAI " << c.from;
}

}  // namespace
