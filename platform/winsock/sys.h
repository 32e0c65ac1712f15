// The POSIX side of the sockets: thin calls on descriptors that return 0 or
// a Windows Sockets code. No system type crosses this header, so the files
// that implement the Windows calls never see the system's socket headers.
#pragma once

#include <cstdint>

namespace w16::sock {

enum class Kind { Stream, Datagram };

// Flags of send and recv, as the Windows calls take them.
constexpr int kFlagOob = 0x1;
constexpr int kFlagPeek = 0x2;
constexpr int kFlagDontRoute = 0x4;

// poll(2) events, for the loop's watches.
extern const short kPollIn;
extern const short kPollOut;
extern const short kPollErr;
extern const short kPollHup;

// A socket address of either family, in network byte order; an IPv4
// address fills the first 4 bytes. Also the one address a connected
// datagram socket takes datagrams from.
struct Peer {
  bool v6 = false;
  uint8_t addr[16] = {};
  uint16_t port = 0;
  uint32_t scope = 0;  // an IPv6 link-local address's interface
};
Peer PeerV4(uint32_t addr, uint16_t port);

int SysOpen(Kind kind, bool v6, int* fd);
void SysClose(int fd);
int SysSetNonBlocking(int fd);
int SysSetDebug(int fd, int on);
int SysBind(int fd, const Peer& at);
int SysConnect(int fd, const Peer& to);
// The outcome of a connect under way: true once it is known, with `*error`
// 0 or the reason it failed.
bool SysConnectDone(int fd, int* error);
int SysSend(int fd, const void* buf, int len, int flags, int* sent);
// A datagram longer than `len` fills the buffer, loses its rest and gives
// WSAEMSGSIZE. With a `peer`, datagrams from anyone else are dropped unread,
// also those that were queued before the socket was connected.
int SysRecv(int fd, void* buf, int len, int flags, Kind kind, const Peer* peer, int* got);
int SysShutdown(int fd, int how);
// Takes and forgets a pending asynchronous error (an ICMP report).
int SysTakeError(int fd);
// The port the descriptor is bound to (host order), or 0.
uint16_t SysLocalPort(int fd);

// What a readable descriptor holds, without taking it; with a `peer`, after
// dropping the datagrams of others. An error reported is taken by the look.
enum class Pending { Nothing, Data, End, Error };
Pending SysPeek(int fd, Kind kind, const Peer* peer, int* error);

}  // namespace w16::sock
