// The socket calls: socket, setsockopt, bind, connect, send, recv,
// shutdown, closesocket.
#include <cstring>

#include "w16sock.h"
#include "w16test.h"
#include "winsock/select.h"
#include "winsock/startup.h"
#include "winsock/sys.h"
#include "winsock/table.h"

using namespace w16::sock;
using w16test::Op;

namespace {

constexpr int kKnownFlags = MSG_OOB | MSG_PEEK | MSG_DONTROUTE;

// The socket behind a handle, or nullptr with the last error set.
Socket* Lookup(SOCKET handle) {
  if (!Started()) {
    Fail(WSANOTINITIALISED);
    return nullptr;
  }
  Socket* s = Sockets().Find(handle);
  if (!s) Fail(WSAENOTSOCK);
  return s;
}

bool Injected(Op op, int* error) {
  if (!w16::InjectedFault(op, error)) return false;
  *error = FaultError(*error);
  return true;
}

// An address as the program passes it, of the socket's family: for AF_INET
// a sockaddr_in of 16 bytes or more, for AF_INET6 a sockaddr_in6 of 28.
int ReadAddress(const Socket& s, const sockaddr* name, int namelen, Peer* out) {
  if (!s.v6) {
    sockaddr_in sin;
    if (!name || namelen < static_cast<int>(sizeof sin)) return WSAEFAULT;
    std::memcpy(&sin, name, sizeof sin);
    if (sin.sin_family != AF_INET) return WSAEAFNOSUPPORT;
    *out = PeerV4(sin.sin_addr.s_addr, sin.sin_port);
    return 0;
  }
  sockaddr_in6 six;
  if (!name || namelen < static_cast<int>(sizeof six)) return WSAEFAULT;
  std::memcpy(&six, name, sizeof six);
  if (six.sin6_family != AF_INET6) return WSAEAFNOSUPPORT;
  *out = Peer{};
  out->v6 = true;
  std::memcpy(out->addr, six.sin6_addr.s6_addr, 16);
  out->port = six.sin6_port;
  out->scope = six.sin6_scope_id;
  return 0;
}

bool Unspecified(const Peer& p) {
  for (int i = 0; i < (p.v6 ? 16 : 4); ++i)
    if (p.addr[i] != 0) return false;
  return true;
}

}  // namespace

SOCKET socket(int af, int type, int protocol) {
  if (!Started()) {
    Fail(WSANOTINITIALISED);
    return INVALID_SOCKET;
  }
  int error = 0;
  if (Injected(Op::Socket, &error)) {
    Fail(error);
    return INVALID_SOCKET;
  }
  int code = 0;
  Kind kind = Kind::Stream;
  if (af != AF_INET && af != AF_INET6) {
    code = WSAEAFNOSUPPORT;
  } else if (type == SOCK_STREAM) {
    kind = Kind::Stream;
    if (protocol != 0 && protocol != IPPROTO_TCP) code = protocol == IPPROTO_UDP ? WSAEPROTOTYPE : WSAEPROTONOSUPPORT;
  } else if (type == SOCK_DGRAM) {
    kind = Kind::Datagram;
    if (protocol != 0 && protocol != IPPROTO_UDP) code = protocol == IPPROTO_TCP ? WSAEPROTOTYPE : WSAEPROTONOSUPPORT;
  } else {
    code = WSAESOCKTNOSUPPORT;
  }
  if (code == 0 && Sockets().Size() >= SocketTable::kMaxSockets) code = WSAEMFILE;
  int fd = -1;
  if (code == 0) code = SysOpen(kind, af == AF_INET6, &fd);
  if (code) {
    Fail(code);
    return INVALID_SOCKET;
  }
  Socket* s = Sockets().Add(fd, kind);
  s->v6 = af == AF_INET6;
  return s->handle;
}

int setsockopt(SOCKET handle, int level, int optname, const char* optval, int optlen) {
  Socket* s = Lookup(handle);
  if (!s) return SOCKET_ERROR;
  if (level != SOL_SOCKET) return Fail(WSAEINVAL);
  if (optname != SO_DEBUG) return Fail(WSAENOPROTOOPT);
  if (!optval || optlen < 1) return Fail(WSAEFAULT);
  // A BOOL of the 16-bit world, or a wider int: nonzero switches it on.
  bool on = false;
  for (int i = 0; i < optlen && i < 4; ++i) on = on || optval[i] != 0;
  if (int e = SysSetDebug(s->fd, on)) return Fail(e);
  return 0;
}

int bind(SOCKET handle, const sockaddr* name, int namelen) {
  Socket* s = Lookup(handle);
  if (!s) return SOCKET_ERROR;
  int error = 0;
  if (Injected(Op::Bind, &error)) return Fail(error);
  Peer at;
  if (int e = ReadAddress(*s, name, namelen, &at)) return Fail(e);
  if (s->bound) return Fail(WSAEINVAL);
  if (int e = SysBind(s->fd, at)) return Fail(e);
  s->bound = true;
  return 0;
}

int connect(SOCKET handle, const sockaddr* name, int namelen) {
  Socket* s = Lookup(handle);
  if (!s) return SOCKET_ERROR;
  int error = 0;
  if (Injected(Op::Connect, &error)) return Fail(error);
  Peer to;
  if (int e = ReadAddress(*s, name, namelen, &to)) return Fail(e);
  if (Unspecified(to)) return Fail(WSAEADDRNOTAVAIL);
  if (s->kind == Kind::Datagram) {
    // Fixes the peer. The kernel then queues datagrams from it alone; those
    // queued before are dropped as they are met.
    if (int e = SysConnect(s->fd, to)) return Fail(e);
    s->bound = true;
    s->link = Link::Connected;
    s->peer = to;
    Rearm(*s);
    return 0;
  }
  SettleConnect(*s);
  if (s->link == Link::Connecting) return Fail(WSAEALREADY);
  if (s->link == Link::Connected) return Fail(WSAEISCONN);
  if (s->link == Link::Failed) return Fail(WSAEINVAL);
  int e = SysConnect(s->fd, to);
  if (!s->nonblocking) {
    if (e) return Fail(e);
    s->bound = true;
    s->link = Link::Connected;
    return 0;
  }
  switch (e) {
    case 0:
    case WSAEWOULDBLOCK:
      // Done or under way: either way the outcome comes as FD_CONNECT.
      break;
    case WSAECONNRESET:  // made and reset before connect returned: FD_CONNECT tells a success
    case WSAECONNREFUSED:
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
    case WSAETIMEDOUT:
    case WSAENETDOWN:
      // Known at once, told later, as for any connect under way.
      s->bound = true;
      s->link = Link::Connecting;
      PostConnectLater(*s, e);
      return Fail(WSAEWOULDBLOCK);
    default:
      return Fail(e);
  }
  s->bound = true;
  s->link = Link::Connecting;
  Rearm(*s);
  return Fail(WSAEWOULDBLOCK);
}

int send(SOCKET handle, const char* buf, int len, int flags) {
  Socket* s = Lookup(handle);
  if (!s) return SOCKET_ERROR;
  int error = 0;
  if (Injected(Op::Send, &error)) return Fail(error);
  if (flags & ~kKnownFlags) return Fail(WSAEINVAL);
  if (!buf || len < 0) return Fail(WSAEFAULT);
  SettleConnect(*s);
  if (s->send_shut) return Fail(WSAESHUTDOWN);
  if (s->link != Link::Connected) return Fail(WSAENOTCONN);
  int sent = 0;
  int e = SysSend(s->fd, buf, len, flags, &sent);
  if (e == WSAEWOULDBLOCK) {
    s->write_armed = true;
    Rearm(*s);
  }
  if (e) return Fail(e);
  return sent;
}

int recv(SOCKET handle, char* buf, int len, int flags) {
  Socket* s = Lookup(handle);
  if (!s) return SOCKET_ERROR;
  // Every call, whatever it returns, lets the next FD_READ come.
  s->read_armed = true;
  s->paused = false;
  Rearm(*s);
  int error = 0;
  if (Injected(Op::Recv, &error)) return Fail(error);
  if (flags & ~kKnownFlags) return Fail(WSAEINVAL);
  if (!buf || len < 0) return Fail(WSAEFAULT);
  SettleConnect(*s);
  if (s->kind == Kind::Stream && s->link != Link::Connected) return Fail(WSAENOTCONN);
  if (s->kind == Kind::Datagram && !s->bound) return Fail(WSAEINVAL);
  if (s->recv_error) {
    int e = s->recv_error;
    if (flags & MSG_PEEK)
      ReadableAgain(*s);
    else
      s->recv_error = 0;
    return Fail(e);
  }
  int got = 0;
  bool connected_datagram = s->kind == Kind::Datagram && s->link == Link::Connected;
  int e = SysRecv(s->fd, buf, len, flags, s->kind, connected_datagram ? &s->peer : nullptr, &got);
  if (e) return Fail(e);
  // The end of a stream that was reset is the reset, until FD_CLOSE tells it.
  if (got == 0 && len > 0 && s->reset_error && !s->close_posted) return Fail(s->reset_error);
  return got;
}

int shutdown(SOCKET handle, int how) {
  Socket* s = Lookup(handle);
  if (!s) return SOCKET_ERROR;
  int error = 0;
  if (Injected(Op::Shutdown, &error)) return Fail(error);
  if (how < 0 || how > 2) return Fail(WSAEINVAL);
  SettleConnect(*s);
  // A connect that failed, or none at all, leaves nothing to shut down.
  if (s->link != Link::Connected) return Fail(WSAENOTCONN);
  if (int e = SysShutdown(s->fd, how)) return Fail(e);
  if (how >= 1) s->send_shut = true;
  return 0;
}

int closesocket(SOCKET handle) {
  Socket* s = Lookup(handle);
  if (!s) return SOCKET_ERROR;
  CloseSocket(handle);
  return 0;
}
