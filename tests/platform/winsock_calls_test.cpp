// The calls themselves: start-up and its versions, argument checks,
// injected faults, dotted addresses and byte order.
#include "winsock_support.h"

namespace wstest {
namespace {

using w16test::Op;

// Checks the calls one at a time, by their return value and, on failure, by the code
// WSAGetLastError gives afterwards. The start-up tests use plain TEST and call ResetPlatform
// themselves, because the start count, the version override and armed faults outlive a single
// call. The socket tests run on the fixture, which supplies the window and the server they connect
// to. The address tests need neither, and compare results as bytes in memory.
class CallsTest : public SocketTest {};

TEST(WinsockStartup, NegotiatesUpToOneOne) {
  // The low byte is the major version and the high byte the minor one, so 0x0201 asks for 1.2.
  // 0x0100 asks for 0.1, below anything served, and is refused.
  struct Case {
    WORD requested;
    int result;
    WORD version;
  } cases[] = {
      {0x0101, 0, 0x0101},
      {0x0001, 0, 0x0001},  // 1.0 is served as asked
      {0x0201, 0, 0x0101},  // 1.2 gets 1.1
      {0x0002, 0, 0x0101},  // 2.0 gets 1.1
      {0x0100, WSAVERNOTSUPPORTED, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    // The rows never call WSACleanup, so the reset is what ends the previous row's start.
    w16test::ResetPlatform();
    WSADATA data;
    // A field the call leaves unwritten shows up: wVersion would read 0x5555.
    std::memset(&data, 0x55, sizeof data);
    ASSERT_EQ(WSAStartup(c.requested, &data), c.result);
    if (c.result) continue;
    EXPECT_EQ(data.wVersion, c.version);
    // The highest version on offer stays 1.1 even when 1.0 was agreed on.
    EXPECT_EQ(data.wHighVersion, 0x0101);
    EXPECT_LT(std::strlen(data.szDescription), sizeof data.szDescription);
    EXPECT_GT(data.iMaxSockets, 0);
  }
  w16test::ResetPlatform();
}

TEST(WinsockStartup, VersionOverrideFaultAndCleanup) {
  w16test::ResetPlatform();
  WSADATA data;
  // With the override a request for 1.1 succeeds and yet gets 1.0, so a caller has to look at
  // wVersion as well as the result.
  w16test::SetWinsockVersion(0x0001);
  ASSERT_EQ(WSAStartup(0x0101, &data), 0);
  EXPECT_EQ(data.wVersion, 0x0001);
  w16test::ResetPlatform();

  // WSAStartup returns its error directly. The fault is used up by this one call: the starts
  // further down succeed with no reset in between.
  w16test::FailNext(Op::WSAStartup, 1, WSASYSNOTREADY);
  EXPECT_EQ(WSAStartup(0x0101, &data), WSASYSNOTREADY);
  // Not started: every call says so.
  EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  // The window handle and the null buffer are no use to a real lookup; the missing start-up has to
  // be reported first. Failure here is task handle 0, not SOCKET_ERROR.
  EXPECT_EQ(WSAAsyncGetHostByName(1, WM_USER, "localhost", nullptr, 0), 0);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);

  // Two starts need two clean-ups; the last one closes what is open.
  ASSERT_EQ(WSAStartup(0x0101, &data), 0);
  ASSERT_EQ(WSAStartup(0x0101, &data), 0);
  // Left open on purpose: the counts below show that the first clean-up spares it and the second
  // closes it.
  ASSERT_NE(socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(w16test::OpenSockets(), 1u);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(w16test::OpenSockets(), 0u);
  w16test::ResetPlatform();
}

TEST_F(CallsTest, SocketChecksItsArguments) {
  struct Case {
    int af, type, protocol;
    int error;  // 0: a socket
  } cases[] = {
      {AF_INET, SOCK_STREAM, 0, 0},
      {AF_INET, SOCK_DGRAM, IPPROTO_UDP, 0},
      {AF_INET, SOCK_STREAM, IPPROTO_TCP, 0},
      {AF_UNSPEC, SOCK_STREAM, 0, WSAEAFNOSUPPORT},
      {AF_INET, 3, 0, WSAESOCKTNOSUPPORT},
      {AF_INET, SOCK_STREAM, IPPROTO_UDP, WSAEPROTOTYPE},
      {AF_INET, SOCK_DGRAM, 99, WSAEPROTONOSUPPORT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.af) + "/" + std::to_string(c.type) + "/" + std::to_string(c.protocol));
    // Keeps an error left by an earlier row from passing as this row's.
    WSASetLastError(0);
    SOCKET s = socket(c.af, c.type, c.protocol);
    if (c.error == 0) {
      EXPECT_NE(s, INVALID_SOCKET);
      EXPECT_EQ(closesocket(s), 0);
    } else {
      EXPECT_EQ(s, INVALID_SOCKET);
      EXPECT_EQ(WSAGetLastError(), c.error);
    }
  }
}

TEST_F(CallsTest, EveryCallOnAnUnknownHandleIsNotASocket) {
  const SOCKET bad = 0x4242;
  sockaddr_in sin = Loopback(37);
  auto name = reinterpret_cast<const sockaddr*>(&sin);
  char buf[4] = {};
  short one = 1;
  int results[] = {
      bind(bad, name, sizeof sin),
      connect(bad, name, sizeof sin),
      send(bad, buf, 1, 0),
      recv(bad, buf, 4, 0),
      shutdown(bad, 1),
      closesocket(bad),
      setsockopt(bad, SOL_SOCKET, SO_DEBUG, reinterpret_cast<const char*>(&one), 2),
      WSAAsyncSelect(bad, hwnd, WM_SOCK, FD_READ),
  };
  for (size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], SOCKET_ERROR) << i;
  // Initialisers in braces run in order, so this is the code left by the last one, WSAAsyncSelect.
  // The calls before it are judged by their return value alone.
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

// Each operation's injected fault fails exactly that call with the given
// error, and the next call goes through.
TEST_F(CallsTest, InjectedFaultsFailTheirCall) {
  StartServer(UdpOnly());
  struct Case {
    Op op;
    // A plain function pointer takes only lambdas without captures, so socket, port and window
    // come in as arguments.
    int (*call)(SOCKET s, uint16_t port, HWND hwnd);
  } cases[] = {
      {Op::Bind, [](SOCKET s, uint16_t, HWND) { return BindAny(s); }},
      {Op::Connect, [](SOCKET s, uint16_t port, HWND) { return Connect(s, port); }},
      {Op::AsyncSelect, [](SOCKET s, uint16_t, HWND w) { return WSAAsyncSelect(s, w, WM_SOCK, FD_READ); }},
      {Op::Send,
       [](SOCKET s, uint16_t port, HWND) {
         // An unconnected socket would fail with WSAENOTCONN even without a fault, and the clean
         // pass could not succeed.
         Connect(s, port);
         return send(s, "\n", 1, 0);
       }},
      {Op::Recv,
       [](SOCKET s, uint16_t port, HWND w) {
         // An event mask of 0 asks for no messages but still makes the socket non-blocking, so
         // recv returns at once though nothing has been sent to it.
         WSAAsyncSelect(s, w, WM_SOCK, 0);
         Connect(s, port);
         char buf[4];
         int r = recv(s, buf, 4, 0);
         // WSAEWOULDBLOCK proves that the call went through, so it counts as success; the injected
         // WSAENETRESET still comes out as SOCKET_ERROR.
         return r == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK ? 0 : r;
       }},
      {Op::Shutdown,
       [](SOCKET s, uint16_t port, HWND) {
         Connect(s, port);
         return shutdown(s, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op));
    // The failing pass comes first and the second arms nothing, so a fault that outlived its call
    // would show there. Each pass has its own socket.
    for (bool fail : {true, false}) {
      SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
      ASSERT_NE(s, INVALID_SOCKET);
      if (fail) w16test::FailNext(c.op, 1, WSAENETRESET);
      WSASetLastError(0);
      int r = c.call(s, server->udp_port(), hwnd);
      if (fail) {
        EXPECT_EQ(r, SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAENETRESET);
      } else {
        EXPECT_NE(r, SOCKET_ERROR) << WSAGetLastError();
      }
      closesocket(s);
    }
  }
  w16test::FailNext(Op::Socket, 1, WSAEMFILE);
  EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEMFILE);
  // No lookup was started here, so handle 1 would otherwise be refused as unknown. Getting
  // WSAEINPROGRESS shows that the fault comes before that check.
  w16test::FailNext(Op::CancelAsync, 1, WSAEINPROGRESS);
  EXPECT_EQ(WSACancelAsyncRequest(1), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINPROGRESS);
}

TEST_F(CallsTest, SendAfterShutdownAndOnAnUnconnectedSocket) {
  StartServer(UdpOnly());
  SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
  EXPECT_EQ(send(s, "\n", 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
  char buf[4];
  EXPECT_EQ(recv(s, buf, 4, 0), SOCKET_ERROR);  // unbound: would wait for ever
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  EXPECT_EQ(shutdown(s, 1), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
  ASSERT_EQ(Connect(s, server->udp_port()), 0);
  EXPECT_EQ(shutdown(s, 1), 0);
  EXPECT_EQ(send(s, "\n", 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);
  SOCKET stream = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(shutdown(stream, 1), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
  // The socket is still unconnected, yet the code is WSAEINVAL: the direction, valid from 0 to 2,
  // is checked before the connection.
  EXPECT_EQ(shutdown(stream, 3), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST_F(CallsTest, SetsockoptTakesASixteenBitDebugFlag) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  // Two bytes, the size of a 16-bit int. Linux wants a full int for this option and would answer a
  // shorter one with an error other than the one accepted below.
  INT16 one = 1;
  auto value = reinterpret_cast<const char*>(&one);
  int r = setsockopt(s, SOL_SOCKET, SO_DEBUG, value, 2);
  // The system may refuse SO_DEBUG to an unprivileged process; its answer is
  // passed on as it is.
  if (r == SOCKET_ERROR) {
    EXPECT_EQ(WSAGetLastError(), WSAEACCES);
  }
  EXPECT_EQ(setsockopt(s, SOL_SOCKET, 0x1234, value, 2), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
  // A known option at the wrong level gives WSAEINVAL, while an unknown option at the right level
  // gives WSAENOPROTOOPT.
  EXPECT_EQ(setsockopt(s, 6, SO_DEBUG, value, 2), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

// The last part fills all the bytes the earlier ones leave: in 10.1.258 the 258 is 0x0102, giving
// 10.1.1.2. Every part before the last has 8 bits, so 256.1 fails; 65536 is one too many for 16
// bits and 4294967296 for 32.
TEST(WinsockAddress, InetAddrReadsTheClassicForms) {
  struct Case {
    const char* text;
    const char* bytes;  // the address as it lies in memory, or nullptr for INADDR_NONE
  } cases[] = {
      {"127.0.0.1", "\x7f\x00\x00\x01"},
      {"10.1", "\x0a\x00\x00\x01"},          // a.b: b is 24 bits
      {"10.1.2", "\x0a\x01\x00\x02"},        // a.b.c: c is 16 bits
      {"10.1.258", "\x0a\x01\x01\x02"},
      {"2130706433", "\x7f\x00\x00\x01"},    // a: 32 bits
      {"0x7f.1", "\x7f\x00\x00\x01"},        // hexadecimal
      {"017.0.0.1", "\x0f\x00\x00\x01"},     // octal
      {"0.0.0.0", "\x00\x00\x00\x00"},
      {"1.2.3.4 ", "\x01\x02\x03\x04"},      // trailing blanks
      {"255.255.255.255", nullptr},          // all ones is INADDR_NONE
      {"", nullptr},
      {"1.2.3.256", nullptr},
      {"1.2.65536", nullptr},
      {"256.1", nullptr},
      {"1.2.3.4.5", nullptr},
      {"1..2", nullptr},
      {"1.2.3.", nullptr},
      {".1.2.3", nullptr},
      {"08.1.1.1", nullptr},
      {"0x", nullptr},
      {"4294967296", nullptr},
      {"1.2.3.4x", nullptr},
      {" 1.2.3.4", nullptr},
      {"-1", nullptr},
      {"time.example", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DWORD got = inet_addr(c.text);
    if (!c.bytes) {
      EXPECT_EQ(got, INADDR_NONE);
      continue;
    }
    DWORD want;
    // Copies a fixed four bytes, since the literals contain zeros that would end a string.
    // Comparing memory images holds for either host byte order.
    std::memcpy(&want, c.bytes, 4);
    EXPECT_EQ(got, want);
  }
}

TEST(WinsockAddress, ByteOrderIsBigEndianOnTheWire) {
  WORD port = htons(0x1234);
  DWORD addr = htonl(0x7f000001);
  // Looks at the bytes, not the value: on a little-endian machine port is the number 0x3412, but
  // lies in memory as 12 34.
  EXPECT_EQ(std::memcmp(&port, "\x12\x34", 2), 0);
  EXPECT_EQ(std::memcmp(&addr, "\x7f\x00\x00\x01", 4), 0);
  EXPECT_EQ(ntohs(port), 0x1234);
  EXPECT_EQ(ntohl(addr), 0x7f000001u);
}

}  // namespace
}  // namespace wstest
