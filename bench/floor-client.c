// The floor of a command-line Time Protocol query: what any client has to
// do, and nothing else. Asks 127.0.0.1 port 37 over TCP (connect, read the
// four bytes) or, with -u, over UDP (send a one-byte datagram, since a
// server may take an empty one for nothing, and wait at most 5 s for the
// four-byte reply), and prints the seconds since 1900. Exit status 0 when
// four bytes came.
//   floor-client [-u]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char** argv) {
  int udp = argc > 1 && strcmp(argv[1], "-u") == 0;
  int s = socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
  if (s < 0) return 1;
  struct sockaddr_in to;
  memset(&to, 0, sizeof to);
  to.sin_family = AF_INET;
  to.sin_port = htons(37);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, (struct sockaddr*)&to, sizeof to) != 0) return 1;
  unsigned char reply[4];
  size_t got = 0;
  if (udp) {
    if (send(s, "", 1, 0) != 1) return 1;
    struct pollfd p = {s, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return 1;
    ssize_t n = recv(s, reply, sizeof reply, 0);
    got = n > 0 ? (size_t)n : 0;
  } else {
    while (got < sizeof reply) {
      ssize_t n = read(s, reply + got, sizeof reply - got);
      if (n <= 0) break;
      got += (size_t)n;
    }
  }
  close(s);
  if (got != sizeof reply) return 1;
  printf("%lu\n", (unsigned long)((uint32_t)reply[0] << 24 | (uint32_t)reply[1] << 16 | (uint32_t)reply[2] << 8 | reply[3]));
  return 0;
}
