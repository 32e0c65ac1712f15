/*
 * Fetches a four-byte answer from a loopback server over blocking sockets. Each call opens,
 * connects and closes its own socket, so no state passes between calls.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "bench_winsock_raw.h"

namespace rawq {
namespace {

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in sin;
  std::memset(&sin, 0, sizeof sin);
  sin.sin_family = AF_INET;
  sin.sin_port = htons(port);
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sin;
}

}  // namespace

int TcpQuery(uint16_t port, unsigned char* out, int room) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in sin = Loopback(port);
  int got = -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) == 0) {
    got = 0;
    // The answer may come in pieces, say 1 byte and then 3, so got adds them up to 4. End of
    // stream or an error leaves the shorter count.
    for (int guard = 0; guard < 16 && got < 4 && got < room; ++guard) {
      ssize_t n = ::recv(fd, out + got, static_cast<size_t>(room - got), 0);
      if (n <= 0) break;
      got += static_cast<int>(n);
    }
  }
  ::close(fd);
  return got;
}

int UdpQuery(uint16_t port, unsigned char* out, int room) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in sin = Loopback(port);
  int got = -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) == 0 && ::send(fd, "\n", 1, 0) == 1) {
    // A lost datagram would block recv for ever; after 1000 ms without one, got stays -1.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) == 1) got = static_cast<int>(::recv(fd, out, static_cast<size_t>(room), 0));
  }
  ::close(fd);
  return got;
}

}  // namespace rawq
