// The socket handles the program holds: 16-bit numbers mapped to
// descriptors, with what WSAAsyncSelect needs to know about each.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "w16sock.h"
#include "winsock/sys.h"

namespace w16::sock {

enum class Link { Idle, Connecting, Connected, Failed };

struct Socket {
  SOCKET handle = INVALID_SOCKET;
  uint64_t serial = 0;  // never reused, so late callbacks find a closed socket gone
  int fd = -1;
  Kind kind = Kind::Stream;
  bool v6 = false;  // an AF_INET6 socket
  bool nonblocking = false;
  bool bound = false;
  Link link = Link::Idle;
  bool send_shut = false;
  Peer peer;                 // a connected datagram socket's
  int recv_error = 0;        // a refusal reported to a datagram socket, for the next recv
  int reset_error = 0;       // a reset met as the connect was settled: the stream's end, after its data

  // Selection.
  HWND hwnd = 0;
  UINT msg = 0;
  LONG mask = 0;
  int watch = 0;
  bool read_armed = true;   // an FD_READ may be posted
  bool write_armed = false;  // an FD_WRITE may be posted
  bool paused = false;       // nothing to report until recv or a new selection
  bool ended = false;        // the peer's end of the stream was seen
  int end_error = 0;         // and how: 0 for a close, else a reset's code
  bool connect_posted = false;
  bool close_posted = false;
};

class SocketTable {
 public:
  static constexpr size_t kMaxSockets = 256;

  // A fresh handle for `fd`, or nullptr when the table is full.
  Socket* Add(int fd, Kind kind);
  Socket* Find(SOCKET handle);
  // The entry with this handle, if it is still the same socket.
  Socket* Find(SOCKET handle, uint64_t serial);
  void Remove(SOCKET handle);
  size_t Size() const { return sockets_.size(); }
  void ForEachHandle(const std::function<void(SOCKET)>& fn) const;

 private:
  std::map<SOCKET, Socket> sockets_;
  SOCKET next_ = 1;
  uint64_t serial_ = 0;
};

SocketTable& Sockets();

// Closes one socket: its watch, its descriptor, its handle.
void CloseSocket(SOCKET handle);
void CloseAllSockets();

}  // namespace w16::sock
