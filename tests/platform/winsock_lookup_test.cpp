// The asynchronous lookups: replies laid out in the caller's buffer, their
// errors, cancellation, and a lookup that never answers.
#include "winsock_support.h"

namespace wstest {
namespace {

class LookupTest : public SocketTest {
 protected:
  void SetUp() override {
    SocketTest::SetUp();
    std::memset(buf, 0xAA, sizeof buf);
  }

  // Starts a lookup and waits for its one reply.
  Note Service(const char* name, const char* proto) {
    HANDLE task = WSAAsyncGetServByName(hwnd, WM_REPLY, name, proto, buf, sizeof buf);
    EXPECT_NE(task, 0);
    return Await(task);
  }
  Note Host(const char* name, int buflen = MAXGETHOSTSTRUCT) {
    HANDLE task = WSAAsyncGetHostByName(hwnd, WM_REPLY, name, buf, buflen);
    EXPECT_NE(task, 0);
    return Await(task);
  }
  Note Await(HANDLE task) {
    size_t want = g_notes.size() + 1;
    EXPECT_TRUE(PumpFor(want));
    if (g_notes.size() < want) return Note{0, 0, 0};
    Note n = g_notes.back();
    EXPECT_EQ(n.msg, WM_REPLY);
    EXPECT_EQ(n.wParam, task);
    return n;
  }
  const servent* Serv() const { return reinterpret_cast<const servent*>(buf); }
  const hostent* Hostent() const { return reinterpret_cast<const hostent*>(buf); }
  bool Untouched() const {
    for (unsigned char c : buf)
      if (c != 0xAA) return false;
    return true;
  }
  static DWORD Addr(const char* dotted) { return inet_addr(dotted); }
  static DWORD At(char* p) {
    DWORD a;
    std::memcpy(&a, p, 4);
    return a;
  }

  alignas(8) char buf[MAXGETHOSTSTRUCT];
};

const char kServices[] =
    "# time services of the test\n"
    "daytime\t13/tcp\n"
    "time   3737/tcp  timserver   # the TCP one\n"
    "time   3738/udp  timserver\n"
    "broken 99999/tcp\n"
    "noport /tcp\n";

TEST_F(LookupTest, ServiceComesFromTheServicesFile) {
  setenv("CLOCKWELL_SERVICES", WriteFile("services", kServices).c_str(), 1);
  struct Case {
    const char* name;
    const char* proto;
    WORD port;
    const char* proto_found;
  } cases[] = {
      {"time", "tcp", 3737, "tcp"},
      {"time", "udp", 3738, "udp"},
      {"timserver", "udp", 3738, "udp"},  // by its alias
      {"time", nullptr, 3737, "tcp"},     // any protocol: the first entry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + (c.proto ? c.proto : "any"));
    Note n = Service(c.name, c.proto);
    ASSERT_EQ(WSAGETASYNCERROR(n.lParam), 0);
    EXPECT_GE(WSAGETASYNCBUFLEN(n.lParam), sizeof(servent));
    EXPECT_EQ(Serv()->s_port, static_cast<INT16>(htons(c.port)));
    EXPECT_STREQ(Serv()->s_name, "time");
    EXPECT_STREQ(Serv()->s_proto, c.proto_found);
    ASSERT_NE(Serv()->s_aliases[0], nullptr);
    EXPECT_STREQ(Serv()->s_aliases[0], "timserver");
    EXPECT_EQ(Serv()->s_aliases[1], nullptr);
  }
}

TEST_F(LookupTest, ServiceLookupErrors) {
  std::string without_time = WriteFile("services-no-time", "daytime 13/tcp\ntime 37/udp\n");
  // A line too long to be a services line is skipped, not cut.
  std::string long_line = WriteFile("services-long", "time 37/tcp " + std::string(2000, 'x') + "\n");
  struct Case {
    const char* file;
    const char* name;
    const char* proto;
    WORD error;
  } cases[] = {
      {without_time.c_str(), "time", "tcp", WSANO_DATA},   // a missing entry
      {without_time.c_str(), "time", "icmp", WSANO_DATA},  // an unknown protocol
      {without_time.c_str(), "broken", "tcp", WSANO_DATA},
      {"/nonexistent/services", "time", "tcp", WSANO_RECOVERY},  // a database that cannot be read
      {"/", "time", "tcp", WSANO_RECOVERY},                      // nor a directory
      {"/dev/zero", "time", "tcp", WSANO_RECOVERY},              // nor a device
      {long_line.c_str(), "time", "tcp", WSANO_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.name + "/" + c.proto);
    setenv("CLOCKWELL_SERVICES", c.file, 1);
    Note n = Service(c.name, c.proto);
    EXPECT_EQ(WSAGETASYNCERROR(n.lParam), c.error);
  }
  EXPECT_TRUE(Untouched());
}

TEST_F(LookupTest, HostFromTheHostsFileKeepsItsOrderWithoutRepeats) {
  setenv("CLOCKWELL_HOSTS",
         WriteFile("hosts",
                   "127.0.0.9 elsewhere\n"
                   "::1 clocktest\n"
                   "127.0.0.2 clocktest.example clocktest  # the first\n"
                   "127.0.0.3 CLOCKTEST\n"
                   "127.0.0.2 clocktest\n")
             .c_str(),
         1);
  Note n = Host("clocktest");
  ASSERT_EQ(WSAGETASYNCERROR(n.lParam), 0);
  const hostent* h = Hostent();
  EXPECT_STREQ(h->h_name, "clocktest.example");
  EXPECT_EQ(h->h_addrtype, AF_INET);
  EXPECT_EQ(h->h_length, 4);
  ASSERT_NE(h->h_addr_list[0], nullptr);
  ASSERT_NE(h->h_addr_list[1], nullptr);
  EXPECT_EQ(At(h->h_addr), Addr("127.0.0.2"));
  EXPECT_EQ(At(h->h_addr_list[1]), Addr("127.0.0.3"));
  EXPECT_EQ(h->h_addr_list[2], nullptr);
  // Everything the entry points to lies in the buffer, within the length.
  char* end = buf + WSAGETASYNCBUFLEN(n.lParam);
  for (char* p : {h->h_name, h->h_addr_list[0], h->h_addr_list[1], reinterpret_cast<char*>(h->h_addr_list)}) {
    EXPECT_GE(p, buf);
    EXPECT_LT(p, end);
  }
}

// Found by fuzz_services and fuzz_hosts: a NUL byte split a word in two, as
// if it were a blank (strchr finds the terminator), so "tim\0server" gave
// an alias "server". It is part of its word; the entry shows the word cut
// at it, as a C string must.
TEST_F(LookupTest, NulByteInAFileIsNoBlank) {
  const char services[] = "time 37/tcp tim\0server\n";
  setenv("CLOCKWELL_SERVICES", WriteFile("services-nul", std::string(services, sizeof services - 1)).c_str(), 1);
  EXPECT_EQ(WSAGETASYNCERROR(Service("server", "tcp").lParam), WSANO_DATA);
  Note n = Service("time", "tcp");
  ASSERT_EQ(WSAGETASYNCERROR(n.lParam), 0);
  ASSERT_NE(Serv()->s_aliases[0], nullptr);
  EXPECT_STREQ(Serv()->s_aliases[0], "tim");
  EXPECT_EQ(Serv()->s_aliases[1], nullptr);

  const char hosts[] = "127.0.0.2 clocktest al\0ias\n";
  setenv("CLOCKWELL_HOSTS", WriteFile("hosts-nul", std::string(hosts, sizeof hosts - 1)).c_str(), 1);
  n = Host("clocktest");
  ASSERT_EQ(WSAGETASYNCERROR(n.lParam), 0);
  ASSERT_NE(Hostent()->h_aliases[0], nullptr);
  EXPECT_STREQ(Hostent()->h_aliases[0], "al");
  EXPECT_EQ(Hostent()->h_aliases[1], nullptr);
}

TEST_F(LookupTest, HostsOutsideTheFileGoToTheSystemResolver) {
  setenv("CLOCKWELL_HOSTS", WriteFile("hosts", "127.0.0.2 clocktest\n").c_str(), 1);
  Note dotted = Host("127.0.0.1");
  ASSERT_EQ(WSAGETASYNCERROR(dotted.lParam), 0);
  EXPECT_EQ(At(Hostent()->h_addr), Addr("127.0.0.1"));
  EXPECT_EQ(Hostent()->h_addr_list[1], nullptr);
  Note unknown = Host("no-such-host.invalid");
  EXPECT_EQ(WSAGETASYNCERROR(unknown.lParam), WSAHOST_NOT_FOUND);
  Note empty = Host("");
  EXPECT_EQ(WSAGETASYNCERROR(empty.lParam), WSAHOST_NOT_FOUND);
  // Answered lookups no longer hold the loop: the simulated clock runs.
  EXPECT_TRUE(PumpUntilQuiet().empty());
}

TEST_F(LookupTest, BufferTooSmallIsLeftAloneAndTheReplySaysWhatItNeeds) {
  setenv("CLOCKWELL_HOSTS", WriteFile("hosts", "127.0.0.2 clocktest\n").c_str(), 1);
  Note n = Host("clocktest", 20);
  EXPECT_EQ(WSAGETASYNCERROR(n.lParam), WSAENOBUFS);
  EXPECT_GT(WSAGETASYNCBUFLEN(n.lParam), 20);
  EXPECT_TRUE(Untouched());
  Note fits = Host("clocktest", WSAGETASYNCBUFLEN(n.lParam));
  EXPECT_EQ(WSAGETASYNCERROR(fits.lParam), 0);
}

TEST_F(LookupTest, InjectedFailures) {
  // A request that cannot start: 0, and the reason in the last error.
  w16test::FailNext(w16test::Op::GetServByName, 1, WSAENETDOWN);
  EXPECT_EQ(WSAAsyncGetServByName(hwnd, WM_REPLY, "time", "tcp", buf, sizeof buf), 0);
  EXPECT_EQ(WSAGetLastError(), WSAENETDOWN);
  w16test::FailNext(w16test::Op::GetHostByName, 1, WSAENOBUFS);
  EXPECT_EQ(WSAAsyncGetHostByName(hwnd, WM_REPLY, "localhost", buf, sizeof buf), 0);
  EXPECT_EQ(WSAGetLastError(), WSAENOBUFS);
  // A request that answers with an error, once.
  w16test::LookupReplyError(w16test::Op::GetHostByName, WSATRY_AGAIN);
  EXPECT_EQ(WSAGETASYNCERROR(Host("localhost").lParam), WSATRY_AGAIN);
  EXPECT_EQ(WSAGETASYNCERROR(Host("127.0.0.1").lParam), 0);
  EXPECT_EQ(w16test::PendingLookups(), 0u);
}

TEST_F(LookupTest, StalledLookupLetsTimersRunAndCancelsCleanly) {
  w16test::StallLookups(true);
  HANDLE task = WSAAsyncGetHostByName(hwnd, WM_REPLY, "127.0.0.1", buf, sizeof buf);
  ASSERT_NE(task, 0);
  SetTimer(hwnd, kTestTimer, 30000, nullptr);  // a watchdog on the simulated clock
  EXPECT_TRUE(PumpUntilQuiet().empty());
  EXPECT_EQ(g_timers, (std::vector<UINT>{kTestTimer}));
  EXPECT_EQ(w16test::PendingLookups(), 1u);
  EXPECT_EQ(WSACancelAsyncRequest(task), 0);
  EXPECT_EQ(w16test::PendingLookups(), 0u);
  EXPECT_TRUE(PumpUntilQuiet().empty());
  EXPECT_TRUE(Untouched());
}

TEST_F(LookupTest, CancelPendingCompletedAndUnknownTasks) {
  setenv("CLOCKWELL_SERVICES", WriteFile("services", kServices).c_str(), 1);
  // Cancelled before its answer reached the loop: nothing posted or written.
  HANDLE pending = WSAAsyncGetServByName(hwnd, WM_REPLY, "time", "tcp", buf, sizeof buf);
  ASSERT_NE(pending, 0);
  EXPECT_EQ(WSACancelAsyncRequest(pending), 0);
  EXPECT_TRUE(PumpUntilQuiet().empty());
  EXPECT_TRUE(Untouched());
  EXPECT_EQ(WSACancelAsyncRequest(pending), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);

  HANDLE done = WSAAsyncGetServByName(hwnd, WM_REPLY, "time", "tcp", buf, sizeof buf);
  ASSERT_NE(done, 0);
  EXPECT_NE(done, pending);
  Await(done);
  EXPECT_EQ(WSACancelAsyncRequest(done), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEALREADY);

  EXPECT_EQ(WSACancelAsyncRequest(0x7777), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST_F(LookupTest, ResetForgetsLookupsInFlight) {
  setenv("CLOCKWELL_SERVICES", WriteFile("services", kServices).c_str(), 1);
  ASSERT_NE(WSAAsyncGetServByName(hwnd, WM_REPLY, "time", "tcp", buf, sizeof buf), 0);
  w16test::ResetPlatform();
  EXPECT_EQ(w16test::PendingLookups(), 0u);
  // A fresh start of the same window class and the loop: the old answer
  // never arrives.
  SocketTest::SetUp();
  EXPECT_TRUE(PumpUntilQuiet().empty());
  EXPECT_TRUE(Untouched());
}

}  // namespace
}  // namespace wstest
