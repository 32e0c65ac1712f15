/*
 * Carries out the socket calls on POSIX descriptors: a failure comes back as the Windows Sockets
 * code for its errno, a result through an out parameter. Addresses travel as Peer and become a
 * sockaddr only here, just before bind or connect. SysRecv and SysPeek share one receive loop,
 * which discards datagrams from anyone but the given peer. The file keeps no state of its own, but
 * some calls change the descriptor's: reading a pending error clears it.
 */
#include "winsock/sys.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "w16sockerr.h"
#include "winsock/errors.h"

namespace w16::sock {

// The header's extern declarations give these external linkage; a plain const would stay local to
// this file.
const short kPollIn = POLLIN;
const short kPollOut = POLLOUT;
const short kPollErr = POLLERR;
const short kPollHup = POLLHUP;

namespace {

int Errno() { return WsaFromErrno(errno); }

// MSG_NOSIGNAL is in every set, so that sending on a broken stream returns an error instead of
// raising SIGPIPE. Bits other than the three are dropped.
int SystemFlags(int flags) {
  int out = MSG_NOSIGNAL;
  if (flags & kFlagOob) out |= MSG_OOB;
  if (flags & kFlagPeek) out |= MSG_PEEK;
  if (flags & kFlagDontRoute) out |= MSG_DONTROUTE;
  return out;
}

// Returns the length of the family's own structure, not of the storage. Port and address are
// copied as they stand, being in network order already.
socklen_t Address(const Peer& p, sockaddr_storage* out) {
  std::memset(out, 0, sizeof *out);
  if (p.v6) {
    sockaddr_in6* six = reinterpret_cast<sockaddr_in6*>(out);
    six->sin6_family = AF_INET6;
    six->sin6_port = p.port;
    std::memcpy(&six->sin6_addr, p.addr, 16);
    six->sin6_scope_id = p.scope;
    return sizeof *six;
  }
  sockaddr_in* sin = reinterpret_cast<sockaddr_in*>(out);
  sin->sin_family = AF_INET;
  sin->sin_port = p.port;
  std::memcpy(&sin->sin_addr.s_addr, p.addr, 4);
  return sizeof *sin;
}

// Stray datagrams dropped in one call at most: a flood from elsewhere cannot
// hold the loop.
constexpr int kMaxStrays = 256;

// Length and family are checked before the address counts; an IPv6 scope is not compared.
bool FromPeer(const sockaddr_storage& from, socklen_t len, const Peer& peer) {
  if (peer.v6) {
    const sockaddr_in6& six = reinterpret_cast<const sockaddr_in6&>(from);
    return len >= sizeof six && six.sin6_family == AF_INET6 && std::memcmp(&six.sin6_addr, peer.addr, 16) == 0 &&
           six.sin6_port == peer.port;
  }
  const sockaddr_in& sin = reinterpret_cast<const sockaddr_in&>(from);
  return len >= sizeof sin && sin.sin_family == AF_INET && std::memcmp(&sin.sin_addr.s_addr, peer.addr, 4) == 0 &&
         sin.sin_port == peer.port;
}

// Takes the datagram at the head of the queue, unread.
void DropDatagram(int fd) {
  char byte;
  ssize_t n;
  do {
    // A read of no bytes still takes the whole datagram, and MSG_DONTWAIT keeps an empty queue
    // from blocking.
    n = ::recv(fd, &byte, 0, MSG_DONTWAIT | MSG_TRUNC);
  } while (n < 0 && errno == EINTR);
}

// recv, or recvfrom that skips what does not come from `peer`. A peek is
// followed by the taking of a stray, so that the next look finds the peer's.
ssize_t ReceiveFrom(int fd, void* buf, size_t len, int sys_flags, const Peer* peer) {
  for (int strays = 0;; ++strays) {
    ssize_t n;
    sockaddr_storage from;
    socklen_t from_len;
    do {
      // recvfrom overwrites the length, so each try sets it anew.
      from_len = sizeof from;
      n = peer ? ::recvfrom(fd, buf, len, sys_flags, reinterpret_cast<sockaddr*>(&from), &from_len)
               : ::recv(fd, buf, len, sys_flags);
    } while (n < 0 && errno == EINTR);
    if (n < 0 || !peer || FromPeer(from, from_len, *peer)) return n;
    // Without a peek, recvfrom has already taken the stray.
    if (sys_flags & MSG_PEEK) DropDatagram(fd);
    if (strays >= kMaxStrays) {
      // Giving up looks like an empty queue; what is still queued waits for the next call.
      errno = EWOULDBLOCK;
      return -1;
    }
  }
}

}  // namespace

Peer PeerV4(uint32_t addr, uint16_t port) {
  Peer p;
  std::memcpy(p.addr, &addr, 4);
  p.port = port;
  return p;
}

int SysOpen(Kind kind, bool v6, int* fd) {
  int type = kind == Kind::Stream ? SOCK_STREAM : SOCK_DGRAM;
  int s = ::socket(v6 ? AF_INET6 : AF_INET, type | SOCK_CLOEXEC, 0);
  if (s < 0) return Errno();
  *fd = s;
  return 0;
}

void SysClose(int fd) { ::close(fd); }

int SysSetNonBlocking(int fd) {
  int on = 1;
  if (::ioctl(fd, FIONBIO, &on) < 0) return Errno();
  return 0;
}

int SysSetDebug(int fd, int on) {
  int value = on ? 1 : 0;
  if (::setsockopt(fd, SOL_SOCKET, SO_DEBUG, &value, sizeof value) < 0) return Errno();
  return 0;
}

int SysBind(int fd, const Peer& at) {
  sockaddr_storage sa;
  socklen_t len = Address(at, &sa);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), len) < 0) return Errno();
  return 0;
}

int SysConnect(int fd, const Peer& to) {
  sockaddr_storage sa;
  socklen_t len = Address(to, &sa);
  int r;
  do {
    r = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), len);
  } while (r < 0 && errno == EINTR);
  return r < 0 ? Errno() : 0;
}

// A poll with timeout 0 never waits. Once the outcome is known, SysTakeError clears it, so the
// caller must keep the answer: asking again would not repeat the failure.
bool SysConnectDone(int fd, int* error) {
  pollfd p{fd, POLLOUT, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  *error = SysTakeError(fd);
  return true;
}

// On a nonblocking stream `*sent` may be less than `len`.
int SysSend(int fd, const void* buf, int len, int flags, int* sent) {
  ssize_t n;
  do {
    n = ::send(fd, buf, static_cast<size_t>(len), SystemFlags(flags));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return Errno();
  *sent = static_cast<int>(n);
  return 0;
}

int SysRecv(int fd, void* buf, int len, int flags, Kind kind, const Peer* peer, int* got) {
  int sys_flags = SystemFlags(flags);
  // With MSG_TRUNC a datagram's full length is returned even when the buffer is shorter. On a TCP
  // stream the flag would discard data, so it is left out there.
  if (kind == Kind::Datagram) sys_flags |= MSG_TRUNC;
  ssize_t n = ReceiveFrom(fd, buf, static_cast<size_t>(len), sys_flags, kind == Kind::Datagram ? peer : nullptr);
  if (n < 0) return Errno();
  // A datagram of 100 bytes read with `len` 40 gives n = 100, so `*got` is 40 and the code is
  // WSAEMSGSIZE.
  if (kind == Kind::Datagram && n > len) {
    *got = len;
    return WSAEMSGSIZE;
  }
  *got = static_cast<int>(n);
  return 0;
}

int SysShutdown(int fd, int how) {
  int sys_how = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
  if (::shutdown(fd, sys_how) < 0) return Errno();
  return 0;
}

// If getsockopt itself fails, its own error is returned in the same way as a pending one.
int SysTakeError(int fd) {
  int error = 0;
  socklen_t len = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) < 0) return Errno();
  return WsaFromErrno(error);
}

Pending SysPeek(int fd, Kind kind, const Peer* peer, int* error) {
  char byte;
  int flags = MSG_PEEK | MSG_DONTWAIT | (kind == Kind::Datagram ? MSG_TRUNC : 0);
  // One byte is asked for, not none: a stream read of length 0 could return 0 with data waiting
  // and pass for the end.
  ssize_t n = ReceiveFrom(fd, &byte, 1, flags, kind == Kind::Datagram ? peer : nullptr);
  if (n > 0) return Pending::Data;
  if (n == 0) return kind == Kind::Datagram ? Pending::Data : Pending::End;  // an empty datagram is data
  if (errno == EAGAIN || errno == EWOULDBLOCK) return Pending::Nothing;
  *error = Errno();
  return Pending::Error;
}

// 0 also stands for a failed getsockname or another address family.
uint16_t SysLocalPort(int fd) {
  sockaddr_storage local{};
  socklen_t len = sizeof local;
  if (::getsockname(fd, reinterpret_cast<::sockaddr*>(&local), &len) != 0) return 0;
  if (local.ss_family == AF_INET) return ntohs(reinterpret_cast<const ::sockaddr_in*>(&local)->sin_port);
  if (local.ss_family == AF_INET6) return ntohs(reinterpret_cast<const ::sockaddr_in6*>(&local)->sin6_port);
  return 0;
}

}  // namespace w16::sock
