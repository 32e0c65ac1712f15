// What a test reads of the socket table.
#include "w16sock.h"
#include "w16socktest.h"
#include "winsock/sys.h"
#include "winsock/table.h"

namespace w16test {
size_t OpenSockets() { return w16::sock::Sockets().Size(); }

uint16_t LocalPort(SOCKET handle) {
  w16::sock::Socket* s = w16::sock::Sockets().Find(handle);
  return s ? w16::sock::SysLocalPort(s->fd) : 0;
}
}  // namespace w16test
