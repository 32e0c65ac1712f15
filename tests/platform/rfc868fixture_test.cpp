// The test server itself, seen from a plain POSIX client: what each mode
// sends, and what it records.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "rfc868fixture.h"

namespace {

using rfc868::TcpMode;
using rfc868::UdpMode;

// Runs the test server in each mode the tables list and talks to it over plain blocking POSIX
// sockets, so a wrong answer here comes from the server and not from the socket layer that other
// tests put in front of it. Fixed() makes the server send kValue, whose four bytes all differ, so
// a swapped or missing byte shows. Each case builds a server of its own, and its port is asked for
// only after Start() has succeeded. The TCP table goes through TcpFetch, while the hold and UDP
// tests drive their sockets by hand to control the timing.
constexpr uint32_t kValue = 0x01020304;

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in sin;
  std::memset(&sin, 0, sizeof sin);
  sin.sin_family = AF_INET;
  sin.sin_port = htons(port);
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sin;
}

struct TcpResult {
  int connect_errno = 0;
  std::vector<uint8_t> bytes;
  int reads = 0;        // reads that returned data
  int end_errno = 0;    // 0: closed in order
};

// Collects bytes until the peer closes (recv gives 0), an error comes or 5 seconds pass with
// nothing to read; 64 rounds is the upper bound. errno is copied before close() runs, since
// close() may overwrite it.
TcpResult TcpFetch(uint16_t port) {
  TcpResult r;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sin = Loopback(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) < 0) {
    r.connect_errno = errno;
    ::close(fd);
    return r;
  }
  for (int guard = 0; guard < 64; ++guard) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) break;
    uint8_t buf[64];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0) r.end_errno = errno;
    if (n <= 0) break;
    ++r.reads;
    r.bytes.insert(r.bytes.end(), buf, buf + n);
  }
  ::close(fd);
  return r;
}

rfc868::Options Fixed() {
  rfc868::Options o;
  o.fixed = true;
  o.value = kValue;
  o.lifetime_ms = 30000;
  return o;
}

TEST(Rfc868Fixture, TcpModes) {
  struct Case {
    TcpMode mode;
    int bytes;
    std::vector<uint8_t> want;
    int min_reads;
    int connect_errno;
    int end_errno;
  } cases[] = {
      {TcpMode::Time, 4, {1, 2, 3, 4}, 1, 0, 0},
      {TcpMode::Short, 2, {1, 2}, 1, 0, 0},
      {TcpMode::Long, 6, {1, 2, 3, 4, 0, 0}, 1, 0, 0},
      {TcpMode::CloseEmpty, 4, {}, 0, 0, 0},
      {TcpMode::Reset, 4, {}, 0, 0, ECONNRESET},
      {TcpMode::Drip, 4, {1, 2, 3, 4}, 4, 0, 0},
      {TcpMode::Refuse, 4, {}, 0, ECONNREFUSED, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rfc868::TcpModeName(c.mode));
    rfc868::Options o = Fixed();
    o.udp = false;
    o.tcp_mode = c.mode;
    o.bytes = c.bytes;
    rfc868::Server server(o);
    ASSERT_TRUE(server.Start());
    TcpResult r = TcpFetch(server.tcp_port());
    EXPECT_EQ(r.connect_errno, c.connect_errno);
    EXPECT_EQ(r.bytes, c.want);
    // The buffer takes 64 bytes, so four bytes sent together would arrive in a single read. Drip
    // must reach four reads, which shows the bytes were sent apart.
    EXPECT_GE(r.reads, c.min_reads);  // a drip arrives byte by byte
    EXPECT_EQ(r.end_errno, c.end_errno);
    EXPECT_EQ(server.Connections().size(), c.mode == TcpMode::Refuse ? 0u : 1u);
  }
}

TEST(Rfc868Fixture, HoldKeepsTheConnectionSilentAndRecordsWhatCame) {
  rfc868::Options o = Fixed();
  o.udp = false;
  o.tcp_mode = TcpMode::Hold;
  rfc868::Server server(o);
  ASSERT_TRUE(server.Start());
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sin = Loopback(server.tcp_port());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin), 0);
  ASSERT_EQ(::send(fd, "hi", 2, 0), 2);
  // The record must exist before Connections()[0] is indexed below.
  ASSERT_TRUE(server.WaitForConnections(1, 5000));
  ::shutdown(fd, SHUT_WR);
  char c;
  EXPECT_EQ(::recv(fd, &c, 1, 0), 0);  // no byte before it closes, once the client has
  ::close(fd);
  EXPECT_EQ(server.Connections()[0].received, (std::vector<uint8_t>{'h', 'i'}));
}

TEST(Rfc868Fixture, UdpModes) {
  struct Case {
    UdpMode mode;
    int bytes;
    int nth;
    int answers;  // to three requests
    int length;
  } cases[] = {
      {UdpMode::Time, 4, 1, 3, 4},
      {UdpMode::Silent, 4, 1, 0, 0},
      {UdpMode::Nth, 4, 2, 1, 4},
      {UdpMode::Bytes, 5, 1, 3, 5},
      {UdpMode::OtherPort, 4, 1, 0, 0},  // a connected client does not take them
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rfc868::UdpModeName(c.mode));
    rfc868::Options o = Fixed();
    o.tcp = false;
    o.udp_mode = c.mode;
    o.bytes = c.bytes;
    o.nth = c.nth;
    rfc868::Server server(o);
    ASSERT_TRUE(server.Start());
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sin = Loopback(server.udp_port());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin), 0);
    // Each request is seen to arrive before the next is sent, so the server counts them one by
    // one. With nth 2, three requests bring one answer.
    for (size_t i = 0; i < 3; ++i) {
      ASSERT_EQ(::send(fd, "\n", 1, 0), 1);
      ASSERT_TRUE(server.WaitForDatagrams(i + 1, 5000));
    }
    for (int i = 0; i < c.answers; ++i) {
      pollfd p{fd, POLLIN, 0};
      ASSERT_EQ(::poll(&p, 1, 5000), 1) << "answer " << i;
      uint8_t buf[16];
      ASSERT_EQ(::recv(fd, buf, sizeof buf, 0), c.length);
      // Only the leading four bytes are compared, so the five-byte answer is checked by its length
      // and its start.
      EXPECT_EQ(std::memcmp(buf, "\x01\x02\x03\x04", 4), 0);
    }
    char extra;
    // MSG_DONTWAIT makes this return at once; -1 means that nothing is queued beyond the answers
    // counted above.
    EXPECT_EQ(::recv(fd, &extra, 1, MSG_DONTWAIT), -1);
    ::close(fd);
    auto got = server.Datagrams();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].bytes, std::vector<uint8_t>{0x0A});
  }
}

TEST(Rfc868Fixture, StopsByItselfAfterItsLifetime) {
  rfc868::Options o = Fixed();
  // One millisecond in place of the 30000 from Fixed(), so the server ends with no call to stop
  // it.
  o.lifetime_ms = 1;
  rfc868::Server server(o);
  ASSERT_TRUE(server.Start());
  EXPECT_TRUE(server.WaitUntilStopped(5000));
  EXPECT_FALSE(server.Running());
}

}  // namespace
