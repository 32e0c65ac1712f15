// Descriptors and tasks do not pile up over many queries.
#include <filesystem>

#include "winsock_support.h"

namespace wstest {
namespace {

size_t OpenDescriptors() {
  size_t n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator();
       ++it)
    ++n;
  return n;
}

class LeakTest : public SocketTest {
 protected:
  // One query as the program makes it: the service, a connection, the
  // reply, the close. Returns whether it ran to its end.
  bool Query() {
    size_t base = g_notes.size();
    char entry[MAXGETHOSTSTRUCT];
    HANDLE task = WSAAsyncGetServByName(hwnd, WM_REPLY, "time", "tcp", entry, sizeof entry);
    if (task == 0 || !PumpFor(base + 1) || WSAGETASYNCERROR(g_notes.back().lParam) != 0) return false;
    WORD port = ntohs(static_cast<WORD>(reinterpret_cast<servent*>(entry)->s_port));
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET || WSAAsyncSelect(s, hwnd, WM_SOCK, FD_CONNECT | FD_READ | FD_CLOSE) != 0) return false;
    bool ok = Connect(s, port) == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK && PumpFor(base + 3);
    char buf[4];
    ok = ok && recv(s, buf, 4, 0) == 4 && BigEndian(buf) == kValue;
    ok = closesocket(s) == 0 && ok;
    return ok;
  }
};

TEST_F(LeakTest, AThousandQueriesLeaveNoDescriptorBehind) {
  StartServer(TcpOnly());
  std::string services = "time " + std::to_string(server->tcp_port()) + "/tcp\n";
  setenv("CLOCKWELL_SERVICES", WriteFile("services", services).c_str(), 1);
  ASSERT_TRUE(Query());  // the loop and the display settle their own descriptors
  server->Stop();
  size_t before = OpenDescriptors();
  StartServer(TcpOnly());
  services = "time " + std::to_string(server->tcp_port()) + "/tcp\n";
  setenv("CLOCKWELL_SERVICES", WriteFile("services2", services).c_str(), 1);
  int done = 0;
  for (int i = 0; i < 1000; ++i) {
    if (!Query()) break;
    ++done;
  }
  EXPECT_EQ(done, 1000);
  EXPECT_EQ(w16test::OpenSockets(), 0u);
  EXPECT_EQ(w16test::PendingLookups(), 0u);
  server->Stop();
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace wstest
