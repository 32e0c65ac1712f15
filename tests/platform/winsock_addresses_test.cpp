// The family-neutral calls: the lookup of every address of a host, the text
// forms of addresses, and IPv6 sockets against the test server on ::1.
#include "winsock/addresses.h"
#include "winsock_support.h"

namespace wstest {
namespace {

using rfc868::UdpMode;

// Tests address lookups, the text forms of addresses and IPv6 sockets. SetUp points
// CLOCKWELL_HOSTS at a small hosts file, so the names listed there resolve to known addresses.
// Lookup() starts a request, pumps messages until its reply is noted and returns that note; the
// addresses themselves land in buf, which Texts() then walks. buf is shared by the lookups of a
// test, so its content has to be read before the next one. The socket tests use the server and
// notes of the base fixture, and the text tests need no fixture.
class AddressesTest : public SocketTest {
 protected:
  void SetUp() override {
    SocketTest::SetUp();
    // The fill pattern lets a test tell bytes a lookup wrote from bytes it left alone.
    std::memset(buf, 0xAA, sizeof buf);
    std::string hosts = WriteFile("hosts",
                                  "127.0.0.5 aonly\n"
                                  "::5 aaaaonly\n"
                                  "127.0.0.6 both\n"
                                  "::6 both\n"
                                  "127.0.0.7 both   # a second IPv4 line\n"
                                  "127.0.0.6 both\n"
                                  "fe80::7%lo linklocal\n"
                                  "fe80::8%nosuchif badzone\n");
    setenv("CLOCKWELL_HOSTS", hosts.c_str(), 1);
  }

  // Starts a lookup and waits for its one reply.
  Note Lookup(const char* node, int family, int flags = 0, const char* service = nullptr,
              int buflen = MAXGETADDRINFOSTRUCT) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    HANDLE task = WSAAsyncGetAddrInfo(hwnd, WM_REPLY, node, service, &hints, buf, buflen);
    EXPECT_NE(task, 0);
    // Counted from the notes already there, so that a second lookup in the same test waits for its
    // own reply and is not satisfied by an earlier one.
    size_t want = g_notes.size() + 1;
    EXPECT_TRUE(PumpFor(want));
    // g_notes may still be empty after a timeout, and back() on an empty vector is undefined.
    if (g_notes.size() < want) return Note{0, 0, 0};
    EXPECT_EQ(g_notes.back().wParam, task);
    return g_notes.back();
  }

  // The reply's addresses as text, in their order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    // The first entry sits at the very start of buf, and a null ai_next ends the chain.
    for (const addrinfo* ai = reinterpret_cast<const addrinfo*>(buf); ai; ai = ai->ai_next) {
      char text[NI_MAXHOST];
      EXPECT_EQ(getnameinfo(ai->ai_addr, static_cast<int>(ai->ai_addrlen), text, sizeof text, nullptr, 0,
                            NI_NUMERICHOST),
                0);
      out.push_back(text);
      // Ends the walk after 65 entries if the chain should loop back on itself.
      if (out.size() > 64) break;
    }
    return out;
  }

  // Read in place as addrinfo, which holds pointers, so it needs a stricter alignment than char
  // has.
  alignas(8) char buf[MAXGETADDRINFOSTRUCT];
};

struct LookupCase {
  const char* node;
  int family;
  int flags;  // AI_NUMERICHOST where the name is no literal and not in the file
  int error;
  std::vector<std::string> addresses;
};

TEST_F(AddressesTest, EveryAddressOfTheFamiliesAskedFor) {
  // "BOTH" shows that case is ignored and that the two families come mixed, in file order. A
  // literal of the family not asked for gives WSANO_DATA, while a text that is no usable address
  // gives WSAHOST_NOT_FOUND. "127.1" is taken as the short form of 127.0.0.1.
  const LookupCase cases[] = {
      {"aonly", AF_UNSPEC, 0, 0, {"127.0.0.5"}},
      {"aaaaonly", AF_UNSPEC, 0, 0, {"::5"}},
      {"BOTH", AF_UNSPEC, 0, 0, {"127.0.0.6", "::6", "127.0.0.7"}},
      {"both", AF_INET, 0, 0, {"127.0.0.6", "127.0.0.7"}},
      {"both", AF_INET6, 0, 0, {"::6"}},
      {"linklocal", AF_UNSPEC, 0, 0, {"fe80::7%lo"}},
      {"::1", AF_UNSPEC, 0, 0, {"::1"}},
      {"[::1]", AF_UNSPEC, 0, 0, {"::1"}},
      {"[::1]", AF_INET6, 0, 0, {"::1"}},
      {"0:0:0:0:0:0:0:1", AF_UNSPEC, 0, 0, {"::1"}},
      {"fe80::1%lo", AF_UNSPEC, 0, 0, {"fe80::1%lo"}},
      {"127.1", AF_UNSPEC, 0, 0, {"127.0.0.1"}},
      {"::ffff:127.0.0.1", AF_UNSPEC, 0, 0, {"::ffff:127.0.0.1"}},
      {"::1", AF_INET, 0, WSANO_DATA, {}},
      {"127.0.0.1", AF_INET6, 0, WSANO_DATA, {}},
      {"fe80::1%nosuchif", AF_UNSPEC, 0, WSAHOST_NOT_FOUND, {}},
      {"::1", AF_UNSPEC, AI_NUMERICHOST, 0, {"::1"}},
      {"[127.0.0.1]", AF_UNSPEC, AI_NUMERICHOST, WSAHOST_NOT_FOUND, {}},  // brackets hold IPv6 alone
      {"[::1", AF_UNSPEC, AI_NUMERICHOST, WSAHOST_NOT_FOUND, {}},
      {"", AF_UNSPEC, AI_NUMERICHOST, WSAHOST_NOT_FOUND, {}},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " family " + std::to_string(c.family));
    Note n = Lookup(c.node, c.family, c.flags);
    EXPECT_EQ(n.high(), c.error);
    // After an error buf may still hold the previous case's addresses, so they are compared only
    // on success.
    if (c.error == 0) {
      EXPECT_EQ(Texts(), c.addresses);
    }
  }
}

// What our hosts file lacks is left to the system's resolver, which a test
// must not ask: the file's own answer is looked at here.
TEST_F(AddressesTest, TheFileDoesNotAnswerAFamilyItLacks) {
  const char* path = getenv("CLOCKWELL_HOSTS");
  w16::sock::AddressList list;
  // The third argument picks the family: 6 or 4 for one of them, 0 for either.
  EXPECT_FALSE(w16::sock::AddressesFromFile(path, "aonly", 6, &list));
  EXPECT_FALSE(w16::sock::AddressesFromFile(path, "aaaaonly", 4, &list));
  EXPECT_FALSE(w16::sock::AddressesFromFile(path, "badzone", 0, &list)) << "a zone naming no interface";
  EXPECT_FALSE(w16::sock::AddressesFromFile(path, "nosuchname", 0, &list));
  // Shows that the refusals above come from the family and not from an unreadable file.
  EXPECT_TRUE(w16::sock::AddressesFromFile(path, "aonly", 4, &list));
  // Numeric only: not even our file is read.
  EXPECT_EQ(Lookup("both", AF_UNSPEC, AI_NUMERICHOST).high(), WSAHOST_NOT_FOUND);
}

TEST_F(AddressesTest, ReplyLayout) {
  Note n = Lookup("both", AF_UNSPEC, AI_CANONNAME, "37");
  ASSERT_EQ(n.high(), 0);
  const addrinfo* first = reinterpret_cast<const addrinfo*>(buf);
  // The low half of the reply is the number of bytes used, and each entry in the loop below must
  // start within that many bytes of buf.
  EXPECT_LE(n.low(), sizeof buf);
  ASSERT_NE(first->ai_canonname, nullptr);
  EXPECT_STREQ(first->ai_canonname, "both");
  int count = 0;
  for (const addrinfo* ai = first; ai; ai = ai->ai_next, ++count) {
    EXPECT_GE(reinterpret_cast<const char*>(ai), buf);
    EXPECT_LT(reinterpret_cast<const char*>(ai), buf + n.low());
    EXPECT_EQ(ai->ai_socktype, SOCK_STREAM);
    // The canonical name hangs on the first entry alone.
    if (ai != first) {
      EXPECT_EQ(ai->ai_canonname, nullptr);
    }
    if (ai->ai_family == AF_INET6) {
      ASSERT_EQ(ai->ai_addrlen, sizeof(sockaddr_in6));
      const sockaddr_in6* six = reinterpret_cast<const sockaddr_in6*>(ai->ai_addr);
      EXPECT_EQ(six->sin6_family, AF_INET6);
      // The service "37" ends up as the port of each address, in network order, hence ntohs.
      EXPECT_EQ(ntohs(six->sin6_port), 37);
    } else {
      ASSERT_EQ(ai->ai_family, AF_INET);
      ASSERT_EQ(ai->ai_addrlen, sizeof(sockaddr_in));
      const sockaddr_in* sin = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
      EXPECT_EQ(sin->sin_family, AF_INET);
      EXPECT_EQ(ntohs(sin->sin_port), 37);
    }
  }
  EXPECT_EQ(count, 3);

  // A buffer with room for one entry gets the first address alone; one
  // with room for none is left untouched and the reply says WSAENOBUFS.
  n = Lookup("both", AF_UNSPEC, 0, nullptr, 72);
  ASSERT_EQ(n.high(), 0);
  EXPECT_EQ(Texts(), std::vector<std::string>{"127.0.0.6"});
  // Wipes the previous reply, so that the check below can only pass if the failed lookup wrote
  // nothing.
  std::memset(buf, 0xAA, sizeof buf);
  n = Lookup("both", AF_UNSPEC, 0, nullptr, 16);
  EXPECT_EQ(n.high(), WSAENOBUFS);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<unsigned char>(buf[i]), 0xAA);
}

// A refused request returns 0 in place of a task handle and leaves its reason in WSAGetLastError,
// so no reply has to be waited for.
TEST_F(AddressesTest, RequestsRefusedAtTheCall) {
  addrinfo hints{};
  hints.ai_family = 99;
  EXPECT_EQ(WSAAsyncGetAddrInfo(hwnd, WM_REPLY, "both", nullptr, &hints, buf, sizeof buf), 0);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  hints.ai_family = AF_UNSPEC;
  EXPECT_EQ(WSAAsyncGetAddrInfo(hwnd, WM_REPLY, "both", "time", &hints, buf, sizeof buf), 0);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL) << "a service by name is not looked up";
  // One more than 65535, the largest port number.
  EXPECT_EQ(WSAAsyncGetAddrInfo(hwnd, WM_REPLY, "both", "65536", &hints, buf, sizeof buf), 0);
  EXPECT_EQ(WSAAsyncGetAddrInfo(hwnd, WM_REPLY, nullptr, nullptr, &hints, buf, sizeof buf), 0);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  // The host lookups' fault injection applies to it too.
  w16test::FailNext(w16test::Op::GetHostByName, 1, WSAENOBUFS);
  EXPECT_EQ(WSAAsyncGetAddrInfo(hwnd, WM_REPLY, "both", nullptr, nullptr, buf, sizeof buf), 0);
  EXPECT_EQ(WSAGetLastError(), WSAENOBUFS);
}

TEST_F(AddressesTest, CancelledLookupNeverWrites) {
  // Holds the lookup back so that it cannot finish before it is cancelled. Once the stall is
  // lifted, a cancelled request that still ran on would post its reply or write to buf, and the
  // two checks at the end would see it.
  w16test::StallLookup(w16test::Op::GetHostByName, true);
  HANDLE task = WSAAsyncGetAddrInfo(hwnd, WM_REPLY, "both", nullptr, nullptr, buf, sizeof buf);
  ASSERT_NE(task, 0);
  EXPECT_EQ(WSACancelAsyncRequest(task), 0);
  w16test::StallLookup(w16test::Op::GetHostByName, false);
  EXPECT_TRUE(PumpUntilQuiet().empty());
  for (unsigned char c : buf) ASSERT_EQ(c, 0xAA);
}

TEST_F(AddressesTest, TheClassicHostLookupStaysIPv4) {
  alignas(8) char entry[MAXGETHOSTSTRUCT];
  HANDLE task = WSAAsyncGetHostByName(hwnd, WM_REPLY, "both", entry, sizeof entry);
  ASSERT_NE(task, 0);
  ASSERT_TRUE(PumpFor(1));
  ASSERT_EQ(g_notes[0].high(), 0);
  const hostent* h = reinterpret_cast<const hostent*>(entry);
  EXPECT_EQ(h->h_addrtype, AF_INET);
  std::vector<DWORD> got;
  for (char** a = h->h_addr_list; *a; ++a) {
    DWORD v;
    // The list points at raw address bytes in network order. inet_addr gives its result in the
    // same order, so the values compare without swapping.
    std::memcpy(&v, *a, 4);
    got.push_back(v);
  }
  EXPECT_EQ(got, (std::vector<DWORD>{inet_addr("127.0.0.6"), inet_addr("127.0.0.7")}));
}

struct TextCase {
  int af;
  const char* text;
  int parsed;            // what inet_pton returns
  const char* standard;  // what inet_ntop gives back
};

TEST(AddressTextTest, ParsesAndGivesTheStandardForm) {
  // In 2001:db8:0:0:1:0:0:1 two runs of zeros are equally long, and only the first is shortened to
  // "::". The result of parsing is 1 for a valid text, 0 for an invalid one and -1 for an unknown
  // family.
  const TextCase cases[] = {
      {AF_INET6, "::1", 1, "::1"},
      {AF_INET6, "2001:DB8:0:0:0:0:0:1", 1, "2001:db8::1"},
      {AF_INET6, "2001:db8:0:0:1:0:0:1", 1, "2001:db8::1:0:0:1"},
      {AF_INET6, "::ffff:192.0.2.1", 1, "::ffff:192.0.2.1"},
      {AF_INET6, "1::2::3", 0, nullptr},
      {AF_INET6, "[::1]", 0, nullptr},
      {AF_INET6, "127.0.0.1", 0, nullptr},
      {AF_INET, "192.0.2.1", 1, "192.0.2.1"},
      {AF_INET, "127.1", 0, nullptr},  // the classic short forms are inet_addr's
      {AF_INET, "::1", 0, nullptr},
      {99, "::1", -1, nullptr},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    unsigned char bytes[16];
    EXPECT_EQ(inet_pton(c.af, c.text, bytes), c.parsed);
    // bytes is filled only by a successful parse, so there is nothing to convert back otherwise.
    if (c.parsed != 1) continue;
    char text[INET6_ADDRSTRLEN];
    ASSERT_NE(inet_ntop(c.af, bytes, text, sizeof text), nullptr);
    EXPECT_STREQ(text, c.standard);
    // Even the shortest text here, "::1", needs four bytes with its terminator.
    EXPECT_EQ(inet_ntop(c.af, bytes, text, 3), nullptr) << "too small a buffer";
  }
}

TEST(AddressTextTest, NumericNameOfASocketAddress) {
  sockaddr_in6 six{};
  six.sin6_family = AF_INET6;
  six.sin6_port = htons(123);
  ASSERT_EQ(inet_pton(AF_INET6, "fe80::1", &six.sin6_addr), 1);
  six.sin6_scope_id = 1;  // the loopback interface
  char host[NI_MAXHOST], serv[8];
  ASSERT_EQ(getnameinfo(reinterpret_cast<sockaddr*>(&six), sizeof six, host, sizeof host, serv, sizeof serv,
                        NI_NUMERICHOST | NI_NUMERICSERV),
            0);
  EXPECT_STREQ(host, "fe80::1%lo");
  EXPECT_STREQ(serv, "123");
  // Without NI_NUMERICHOST the call asks for a host name, and it is refused instead of answered.
  EXPECT_EQ(getnameinfo(reinterpret_cast<sockaddr*>(&six), sizeof six, host, sizeof host, nullptr, 0, 0), WSAEINVAL)
      << "a reverse lookup is never made";
  // 16 bytes would do for an IPv4 socket address but are fewer than sizeof(sockaddr_in6), so the
  // length is rejected before any text is made.
  EXPECT_EQ(getnameinfo(reinterpret_cast<sockaddr*>(&six), 16, host, sizeof host, nullptr, 0, NI_NUMERICHOST),
            WSAEFAULT);
}

// ---- IPv6 sockets -------------------------------------------------------------

sockaddr_in6 Loopback6(uint16_t port) {
  sockaddr_in6 six{};
  six.sin6_family = AF_INET6;
  six.sin6_port = htons(port);
  // Setting the last of the 16 bytes to 1 gives ::1. Tests that need the unspecified address ::
  // set that byte back to 0.
  six.sin6_addr.s6_addr[15] = 1;
  return six;
}

TEST_F(AddressesTest, Ipv6TcpExchange) {
  rfc868::Options o = TcpOnly();
  o.ipv6 = true;
  StartServer(o);
  SOCKET s = socket(AF_INET6, SOCK_STREAM, 0);
  ASSERT_NE(s, INVALID_SOCKET);
  ASSERT_EQ(WSAAsyncSelect(s, hwnd, WM_SOCK, FD_CONNECT | FD_READ | FD_CLOSE), 0);
  sockaddr_in6 to = Loopback6(server->tcp_port());
  EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), SOCKET_ERROR);
  // WSAAsyncSelect has made the socket non-blocking, so connect reports WSAEWOULDBLOCK and its
  // outcome comes later as FD_CONNECT.
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  ASSERT_TRUE(PumpFor(2));
  // The connect note must come before the read note, even though the server sends without being
  // asked.
  EXPECT_EQ(g_notes[0], Sock(s, FD_CONNECT));
  EXPECT_EQ(g_notes[1], Sock(s, FD_READ));
  char reply[4];
  ASSERT_EQ(recv(s, reply, 4, 0), 4);
  EXPECT_EQ(BigEndian(reply), kValue);
  closesocket(s);
}

TEST_F(AddressesTest, Ipv6DatagramsOnlyFromThePeer) {
  for (UdpMode mode : {UdpMode::Time, UdpMode::OtherPort}) {
    SCOPED_TRACE(rfc868::UdpModeName(mode));
    // Drops the notes of the previous mode, or PumpFor(1) could be satisfied by an old one.
    g_notes.clear();
    rfc868::Options o = UdpOnly(mode);
    o.ipv6 = true;
    StartServer(o);
    SOCKET s = socket(AF_INET6, SOCK_DGRAM, 0);
    sockaddr_in6 any = Loopback6(0);
    // Turns ::1 into ::, so the socket is bound to any local address, and port 0 leaves the choice
    // of port to the system.
    any.sin6_addr.s6_addr[15] = 0;
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    ASSERT_EQ(WSAAsyncSelect(s, hwnd, WM_SOCK, FD_READ), 0);
    sockaddr_in6 to = Loopback6(server->udp_port());
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_EQ(send(s, "\n", 1, 0), 1);
    // The request is known to have reached the server, so silence afterwards cannot mean that it
    // was lost on the way.
    ASSERT_TRUE(server->WaitForDatagrams(1, 5000));
    char reply[4];
    if (mode == UdpMode::Time) {
      ASSERT_TRUE(PumpFor(1));
      ASSERT_EQ(recv(s, reply, 4, 0), 4);
      EXPECT_EQ(BigEndian(reply), kValue);
    } else {
      // The answer from another port of the same host is no answer.
      EXPECT_TRUE(PumpUntilQuiet().empty());
      EXPECT_EQ(recv(s, reply, 4, 0), SOCKET_ERROR);
      EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    }
    closesocket(s);
  }
}

TEST_F(AddressesTest, EachSocketTakesItsOwnFamilysAddress) {
  SOCKET four = socket(AF_INET, SOCK_STREAM, 0);
  SOCKET six = socket(AF_INET6, SOCK_STREAM, 0);
  ASSERT_NE(four, INVALID_SOCKET);
  ASSERT_NE(six, INVALID_SOCKET);
  sockaddr_in6 to6 = Loopback6(37);
  sockaddr_in to4 = Loopback(37);
  // An IPv6 address is long enough for the IPv4 socket, so here it is the family that is refused.
  EXPECT_EQ(connect(four, reinterpret_cast<sockaddr*>(&to6), sizeof to6), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  // The other way round the length fails first, which is why the error is WSAEFAULT and not
  // WSAEAFNOSUPPORT.
  EXPECT_EQ(connect(six, reinterpret_cast<sockaddr*>(&to4), sizeof to4), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT) << "16 bytes are too few for an IPv6 socket address";
  sockaddr_in6 unspecified = Loopback6(37);
  unspecified.sin6_addr.s6_addr[15] = 0;
  // The address has the right family and length, but :: names no host to connect to.
  EXPECT_EQ(connect(six, reinterpret_cast<sockaddr*>(&unspecified), sizeof unspecified), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEADDRNOTAVAIL);
  EXPECT_EQ(socket(99, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  closesocket(four);
  closesocket(six);
}

}  // namespace
}  // namespace wstest
