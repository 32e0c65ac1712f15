// The asynchronous lookups: replies laid out in the caller's buffer, their
// errors, cancellation, a lookup that never answers, which lookups need a
// thread, and what is left when the program ends during one.
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>

#include "winsock_support.h"

extern char** environ;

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

TEST_F(LookupTest, HostsOutsideTheFileGoToTheSystemResolver) {
  setenv("CLOCKWELL_HOSTS", WriteFile("hosts", "127.0.0.2 clocktest\n").c_str(), 1);
  Note dotted = Host("127.0.0.1");
  ASSERT_EQ(WSAGETASYNCERROR(dotted.lParam), 0);
  EXPECT_EQ(At(Hostent()->h_addr), Addr("127.0.0.1"));
  EXPECT_EQ(Hostent()->h_addr_list[1], nullptr);
  // A name the system's resolver rejects without asking a name server (it
  // has an empty label): the lookup goes there and stays on this machine.
  Note unknown = Host("no-such..host");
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

TEST_F(LookupTest, LocalAnswersNeedNoThreadAndStillComeAfterTheCall) {
  setenv("CLOCKWELL_SERVICES", WriteFile("services", kServices).c_str(), 1);
  setenv("CLOCKWELL_HOSTS", WriteFile("hosts", "127.0.0.2 clocktest\n").c_str(), 1);
  size_t threads = w16test::ResolverThreads();
  struct Case {
    const char* what;
    std::function<HANDLE()> start;
    WORD error;
    const char* address;  // the host's first, for a host
  } cases[] = {
      {"service from our file", [&] { return WSAAsyncGetServByName(hwnd, WM_REPLY, "time", "tcp", buf, sizeof buf); },
       0, nullptr},
      {"host from our file", [&] { return WSAAsyncGetHostByName(hwnd, WM_REPLY, "clocktest", buf, sizeof buf); }, 0,
       "127.0.0.2"},
      {"dotted address", [&] { return WSAAsyncGetHostByName(hwnd, WM_REPLY, "127.0.0.1", buf, sizeof buf); }, 0,
       "127.0.0.1"},
      {"short dotted form", [&] { return WSAAsyncGetHostByName(hwnd, WM_REPLY, "127.1", buf, sizeof buf); }, 0,
       "127.0.0.1"},
      {"empty name", [&] { return WSAAsyncGetHostByName(hwnd, WM_REPLY, "", buf, sizeof buf); }, WSAHOST_NOT_FOUND,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(buf, 0xAA, sizeof buf);
    HANDLE task = c.start();
    ASSERT_NE(task, 0);
    // Nothing is posted or written while the call runs.
    EXPECT_TRUE(w16test::PostedMessages().empty());
    EXPECT_TRUE(Untouched());
    Note n = Await(task);
    ASSERT_EQ(WSAGETASYNCERROR(n.lParam), c.error);
    if (c.address) {
      EXPECT_EQ(At(Hostent()->h_addr), Addr(c.address));
    }
  }
  EXPECT_EQ(w16test::ResolverThreads(), threads);
}

TEST_F(LookupTest, AThreadThatHasJustAnsweredIsCountedFree) {
  // Each lookup starts when the last one's reply has come, as a query's
  // service and host lookups do: one thread serves them all, even when the
  // next lookup comes before the thread that answered has gone back to wait.
  setenv("CLOCKWELL_HOSTS", WriteFile("hosts", "127.0.0.2 clocktest\n").c_str(), 1);
  w16test::LookupsOnThreads(true);
  ASSERT_EQ(WSAGETASYNCERROR(Host("clocktest").lParam), 0);
  size_t threads = w16test::ResolverThreads();
  ASSERT_GE(threads, 1u);
  w16test::SlowResolverThreads(true);
  ASSERT_EQ(WSAGETASYNCERROR(Host("clocktest").lParam), 0);
  HANDLE next = WSAAsyncGetHostByName(hwnd, WM_REPLY, "clocktest", buf, sizeof buf);
  ASSERT_NE(next, 0);
  EXPECT_EQ(w16test::ResolverThreads(), threads);
  w16test::SlowResolverThreads(false);
  EXPECT_EQ(WSAGETASYNCERROR(Await(next).lParam), 0);
  for (int i = 0; i < 10; ++i) {
    Note n = Host("clocktest");
    ASSERT_EQ(WSAGETASYNCERROR(n.lParam), 0);
    ASSERT_EQ(At(Hostent()->h_addr), Addr("127.0.0.2"));
  }
  EXPECT_EQ(w16test::ResolverThreads(), threads);
}

TEST_F(LookupTest, AbandonedLookupNeverWritesIntoItsBuffer) {
  setenv("CLOCKWELL_HOSTS", WriteFile("hosts", "127.0.0.2 clocktest\n").c_str(), 1);
  w16test::LookupsOnThreads(true);
  w16test::HangResolverThreads(true);
  struct Case {
    const char* what;
    bool reset;  // else cancelled
  } cases[] = {{"cancelled", false}, {"platform reset", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto heap = std::make_unique<char[]>(MAXGETHOSTSTRUCT);
    // A dotted address: answered on the machine whatever files there are.
    HANDLE task = WSAAsyncGetHostByName(hwnd, WM_REPLY, "127.0.0.2", heap.get(), MAXGETHOSTSTRUCT);
    ASSERT_NE(task, 0);
    ASSERT_TRUE(w16test::AwaitHungLookups(1, 5000));
    if (c.reset) {
      w16test::ResetPlatform();
      SocketTest::SetUp();
      setenv("CLOCKWELL_HOSTS", WriteFile("hosts-after-reset", "127.0.0.2 clocktest\n").c_str(), 1);
      w16test::LookupsOnThreads(true);
    } else {
      EXPECT_EQ(WSACancelAsyncRequest(task), 0);
    }
    // The buffer is gone before the thread gets its answer; AddressSanitizer
    // tells any write into it.
    heap.reset();
    w16test::HangResolverThreads(false);
    // A later lookup's answer comes behind the abandoned one's.
    Note next = Host("clocktest");
    EXPECT_EQ(WSAGETASYNCERROR(next.lParam), 0);
    EXPECT_EQ(g_notes.size(), 1u) << "only the later lookup's reply";
    EXPECT_TRUE(PumpUntilQuiet().empty());
    g_notes.clear();
    w16test::HangResolverThreads(true);
  }
}

// The child's half of the next test: a lookup stuck on its thread, then the
// end of the program.
constexpr char kExitChild[] = "WSTEST_EXIT_DURING_LOOKUP";

TEST_F(LookupTest, ProgramEndsWithoutWaitingForAHungLookup) {
  if (getenv(kExitChild)) {
    w16test::LookupsOnThreads(true);
    w16test::HangResolverThreads(true);
    ASSERT_NE(WSAAsyncGetHostByName(hwnd, WM_REPLY, "127.0.0.1", buf, sizeof buf), 0);
    ASSERT_TRUE(w16test::AwaitHungLookups(1, 5000));
    std::printf("held\n");
    std::fflush(stdout);
    std::exit(0);  // static destructors and all, as main's return
  }
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  setenv(kExitChild, "1", 1);
  std::string filter = "--gtest_filter=LookupTest.ProgramEndsWithoutWaitingForAHungLookup";
  char* argv[] = {const_cast<char*>("/proc/self/exe"), filter.data(), nullptr};
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
  unsetenv(kExitChild);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  ASSERT_EQ(spawned, 0);
  // Its output ends when it has exited: read until then, for 10 s at most.
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool ended = false;
  while (!ended) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{out[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[256];
    ssize_t n = read(out[0], chunk, sizeof chunk);
    if (n <= 0) ended = true;
    else text.append(chunk, static_cast<size_t>(n));
  }
  close(out[0]);
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(ended) << "the program waited for its resolver thread";
  EXPECT_NE(text.find("held"), std::string::npos) << text;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
}

}  // namespace
}  // namespace wstest
