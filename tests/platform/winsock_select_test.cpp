// WSAAsyncSelect against the test server on loopback, through the loop:
// the exchanges, the failures a connection meets, and Windows' rules for
// when a notification comes again.
#include <future>

#include "winsock_support.h"

namespace wstest {
namespace {

using rfc868::TcpMode;
using rfc868::UdpMode;

class SelectTest : public SocketTest {
 protected:
  // Connects to a peer that sends the time and resets at once, and returns
  // once the reset has been sent, before the loop has looked at the socket.
  SOCKET ConnectToTimeThenReset() {
    auto reset = std::make_shared<std::promise<void>>();
    rfc868::Options o = TcpOnly(TcpMode::TimeReset);
    o.on_event = [reset](const std::string& line) {
      if (line == "tcp reset") reset->set_value();
    };
    StartServer(o);
    SOCKET s = ConnectTcp(FD_CONNECT);
    EXPECT_EQ(reset->get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    return s;
  }
};

TEST_F(SelectTest, TcpExchangeConnectsReadsFourBytesAndCloses) {
  StartServer(TcpOnly());
  SOCKET s = ConnectTcp(FD_CONNECT);
  ASSERT_TRUE(PumpFor(1));
  EXPECT_EQ(g_notes[0], Sock(s, FD_CONNECT));
  ASSERT_EQ(WSAAsyncSelect(s, hwnd, WM_SOCK, FD_READ | FD_CLOSE), 0);
  ASSERT_TRUE(PumpFor(2));
  EXPECT_EQ(g_notes[1], Sock(s, FD_READ));
  char buf[8];
  ASSERT_EQ(recv(s, buf, sizeof buf, 0), 4);
  EXPECT_EQ(BigEndian(buf), kValue);
  ASSERT_TRUE(PumpFor(3));
  EXPECT_EQ(g_notes[2], Sock(s, FD_CLOSE));
  EXPECT_EQ(recv(s, buf, sizeof buf, 0), 0);
  EXPECT_TRUE(PumpUntilQuiet().empty());
  EXPECT_EQ(closesocket(s), 0);
  auto connections = server->Connections();
  ASSERT_EQ(connections.size(), 1u);
  EXPECT_TRUE(connections[0].received.empty());
}

TEST_F(SelectTest, FdWriteFollowsTheConnectOnce) {
  StartServer(TcpOnly(TcpMode::Hold));
  SOCKET s = ConnectTcp(FD_CONNECT | FD_WRITE);
  ASSERT_TRUE(PumpFor(2));
  EXPECT_EQ(g_notes[0], Sock(s, FD_CONNECT));
  EXPECT_EQ(g_notes[1], Sock(s, FD_WRITE));
  EXPECT_TRUE(PumpUntilQuiet().empty());  // still writable, but told once
}

TEST_F(SelectTest, UdpExchangeSendsOneByteAndReadsTheReply) {
  StartServer(UdpOnly());
  SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_NE(s, INVALID_SOCKET);
  ASSERT_EQ(BindAny(s), 0);
  ASSERT_EQ(WSAAsyncSelect(s, hwnd, WM_SOCK, FD_READ | FD_CLOSE), 0);
  ASSERT_EQ(Connect(s, server->udp_port()), 0);  // a datagram connect is done at once
  ASSERT_EQ(send(s, "\n", 1, 0), 1);
  ASSERT_TRUE(PumpFor(1));
  EXPECT_EQ(g_notes[0], Sock(s, FD_READ));
  char buf[4];
  ASSERT_EQ(recv(s, buf, 4, 0), 4);
  EXPECT_EQ(BigEndian(buf), kValue);
  EXPECT_TRUE(PumpUntilQuiet().empty());  // neither FD_CONNECT nor FD_CLOSE for a datagram
  auto got = server->Datagrams();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bytes, std::vector<uint8_t>{0x0A});
}

TEST_F(SelectTest, RefusedConnectionComesAsFdConnectWithItsError) {
  StartServer(TcpOnly(TcpMode::Refuse));
  SOCKET s = ConnectTcp(FD_CONNECT | FD_READ | FD_CLOSE);
  ASSERT_TRUE(PumpFor(1));
  EXPECT_EQ(g_notes[0], Sock(s, FD_CONNECT, WSAECONNREFUSED));
  EXPECT_TRUE(PumpUntilQuiet().empty());
  // There is no connection to shut down or read from.
  EXPECT_EQ(shutdown(s, 1), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
  char buf[80];
  EXPECT_EQ(recv(s, buf, sizeof buf, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
}

TEST_F(SelectTest, ResetConnectionGivesFdCloseWithConnReset) {
  StartServer(TcpOnly(TcpMode::Reset));
  SOCKET s = ConnectTcp(FD_CONNECT | FD_READ | FD_CLOSE);
  ASSERT_TRUE(PumpFor(2));
  EXPECT_EQ(g_notes[0], Sock(s, FD_CONNECT));
  EXPECT_EQ(g_notes[1], Sock(s, FD_CLOSE, WSAECONNRESET));
  EXPECT_TRUE(PumpUntilQuiet().empty());
  // Reported once: what follows finds the connection gone, not reset again.
  EXPECT_EQ(shutdown(s, 1), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
  char buf[80];
  EXPECT_EQ(recv(s, buf, sizeof buf, 0), 0);
}

// The peer accepts, sends the time and resets before the loop looks at the
// connect: the handshake was made, so FD_CONNECT tells a success, the data
// is read, and only then does the reset come, with FD_CLOSE.
TEST_F(SelectTest, ResetAfterTheTimeBeforeTheConnectIsSeen) {
  SOCKET s = ConnectToTimeThenReset();
  ASSERT_TRUE(PumpFor(1));
  EXPECT_EQ(g_notes[0], Sock(s, FD_CONNECT));
  ASSERT_EQ(WSAAsyncSelect(s, hwnd, WM_SOCK, FD_READ | FD_CLOSE), 0);
  ASSERT_TRUE(PumpFor(2));
  EXPECT_EQ(g_notes[1], Sock(s, FD_READ));
  char buf[8];
  ASSERT_EQ(recv(s, buf, sizeof buf, 0), 4);
  EXPECT_EQ(BigEndian(buf), kValue);
  ASSERT_TRUE(PumpFor(3));
  EXPECT_EQ(g_notes[2], Sock(s, FD_CLOSE, WSAECONNRESET));
  EXPECT_TRUE(PumpUntilQuiet().empty());
  EXPECT_EQ(recv(s, buf, sizeof buf, 0), 0);  // told once
}

// The same, with a program that reads before FD_CLOSE is selected: the read
// that finds the end finds the reset.
TEST_F(SelectTest, ResetAfterTheTimeIsTheEndOfTheReads) {
  SOCKET s = ConnectToTimeThenReset();
  ASSERT_TRUE(PumpFor(1));
  EXPECT_EQ(g_notes[0], Sock(s, FD_CONNECT));
  char buf[8];
  ASSERT_EQ(recv(s, buf, sizeof buf, 0), 4);
  EXPECT_EQ(recv(s, buf, sizeof buf, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
}

TEST_F(SelectTest, LongDatagramGivesMsgSizeAndLosesItsRest) {
  StartServer(UdpOnly(UdpMode::Bytes, 5));
  SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(WSAAsyncSelect(s, hwnd, WM_SOCK, FD_READ), 0);
  ASSERT_EQ(Connect(s, server->udp_port()), 0);
  ASSERT_EQ(send(s, "\n", 1, 0), 1);
  ASSERT_TRUE(PumpFor(1));
  char buf[4];
  EXPECT_EQ(recv(s, buf, 4, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
  EXPECT_EQ(BigEndian(buf), kValue);  // the part that fitted
  EXPECT_TRUE(PumpUntilQuiet().empty());
  EXPECT_EQ(recv(s, buf, 4, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
}

TEST_F(SelectTest, RecvWithNothingThereWouldBlock) {
  rfc868::Options silent;
  silent.tcp_mode = TcpMode::Hold;
  silent.udp_mode = UdpMode::Silent;
  StartServer(silent);
  SOCKET tcp = ConnectTcp(FD_CONNECT);
  ASSERT_TRUE(PumpFor(1));
  ASSERT_EQ(g_notes[0], Sock(tcp, FD_CONNECT));
  SOCKET udp = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(WSAAsyncSelect(udp, hwnd, WM_SOCK, FD_READ), 0);
  ASSERT_EQ(Connect(udp, server->udp_port()), 0);
  ASSERT_EQ(send(udp, "\n", 1, 0), 1);
  ASSERT_TRUE(server->WaitForDatagrams(1, 5000));
  for (SOCKET s : {tcp, udp}) {
    char buf[4];
    EXPECT_EQ(recv(s, buf, 4, 0), SOCKET_ERROR) << s;
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK) << s;
  }
}

TEST_F(SelectTest, ConnectedDatagramSocketTakesOnlyItsPeersDatagrams) {
  StartServer(UdpOnly(UdpMode::OtherPort));
  SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(WSAAsyncSelect(s, hwnd, WM_SOCK, FD_READ), 0);
  ASSERT_EQ(Connect(s, server->udp_port()), 0);
  ASSERT_EQ(send(s, "\n", 1, 0), 1);
  ASSERT_TRUE(server->WaitForDatagrams(1, 5000));
  EXPECT_TRUE(PumpUntilQuiet().empty());
  char buf[4];
  EXPECT_EQ(recv(s, buf, 4, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
}

// A loopback port nobody listens on: a server's, once it has stopped.
uint16_t FreeUdpPort() {
  rfc868::Options o = UdpOnly();
  o.lifetime_ms = 1000;
  rfc868::Server gone(o);
  std::string error;
  EXPECT_TRUE(gone.Start(&error)) << error;
  uint16_t port = gone.udp_port();
  gone.Stop();
  return port;
}

TEST_F(SelectTest, RefusedDatagramGivesFdReadAndRecvTellsTheRefusal) {
  uint16_t port = FreeUdpPort();
  SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(BindAny(s), 0);
  ASSERT_EQ(WSAAsyncSelect(s, hwnd, WM_SOCK, FD_READ | FD_CLOSE), 0);
  ASSERT_EQ(Connect(s, port), 0);
  ASSERT_EQ(send(s, "\n", 1, 0), 1);
  ASSERT_TRUE(PumpFor(1)) << "the refusal was not told";
  EXPECT_EQ(g_notes[0], Sock(s, FD_READ));
  char buf[4];
  // Told once until the program reads; a new selection looks afresh and
  // finds it still there.
  EXPECT_TRUE(PumpUntilQuiet().empty());
  ASSERT_EQ(WSAAsyncSelect(s, hwnd, WM_SOCK, FD_READ | FD_CLOSE), 0);
  ASSERT_TRUE(PumpFor(2));
  EXPECT_EQ(g_notes[1], Sock(s, FD_READ));
  EXPECT_EQ(recv(s, buf, 4, MSG_PEEK), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  EXPECT_EQ(recv(s, buf, 4, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  // Read once, it is gone.
  EXPECT_EQ(recv(s, buf, 4, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  // The peek had left the refusal there: it was told again, and only that.
  EXPECT_EQ(PumpUntilQuiet(), std::vector<Note>{Sock(s, FD_READ)});
}

// A datagram from someone else, queued between bind and connect, is not
// the peer's reply, whether or not the peer answers.
TEST_F(SelectTest, DatagramQueuedBeforeConnectFromAnotherSenderIsDropped) {
  for (UdpMode mode : {UdpMode::Time, UdpMode::Silent}) {
    SCOPED_TRACE(rfc868::UdpModeName(mode));
    g_notes.clear();
    StartServer(UdpOnly(mode));
    uint16_t port = FreeUdpPort();
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local = Loopback(port);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    SOCKET stranger = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_EQ(Connect(stranger, port), 0);
    ASSERT_EQ(send(stranger, "BAD!", 4, 0), 4);
    ASSERT_EQ(WSAAsyncSelect(s, hwnd, WM_SOCK, FD_READ), 0);
    ASSERT_TRUE(PumpFor(1)) << "the stranger's datagram is queued";
    ASSERT_EQ(Connect(s, server->udp_port()), 0);
    ASSERT_EQ(send(s, "\n", 1, 0), 1);
    ASSERT_TRUE(server->WaitForDatagrams(1, 5000));
    ASSERT_EQ(WSAAsyncSelect(s, hwnd, WM_SOCK, FD_READ), 0);
    char buf[4];
    if (mode == UdpMode::Time) {
      ASSERT_TRUE(PumpFor(2));
      EXPECT_EQ(g_notes[1], Sock(s, FD_READ));
      ASSERT_EQ(recv(s, buf, 4, 0), 4);
      EXPECT_EQ(BigEndian(buf), kValue);
    } else {
      EXPECT_TRUE(PumpUntilQuiet().empty());
      EXPECT_EQ(recv(s, buf, 4, 0), SOCKET_ERROR);
      EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    }
    closesocket(s);
    closesocket(stranger);
  }
}

// Eight bytes wait in the socket: one FD_READ until recv, another after a
// recv that left some, and FD_CLOSE only once all of them are read.
TEST_F(SelectTest, FdReadComesAgainOnlyAfterRecvAndFdCloseAfterTheData) {
  StartServer(TcpOnly(TcpMode::Long, 8));
  SOCKET s = ConnectTcp(FD_CONNECT | FD_READ | FD_CLOSE);
  ASSERT_TRUE(PumpFor(2));
  EXPECT_EQ(g_notes[1], Sock(s, FD_READ));
  EXPECT_TRUE(PumpUntilQuiet().empty());
  char buf[4];
  ASSERT_EQ(recv(s, buf, 4, 0), 4);
  ASSERT_TRUE(PumpFor(3));
  EXPECT_EQ(g_notes[2], Sock(s, FD_READ));
  EXPECT_TRUE(PumpUntilQuiet().empty());
  ASSERT_EQ(recv(s, buf, 4, 0), 4);
  ASSERT_TRUE(PumpFor(4));
  EXPECT_EQ(g_notes[3], Sock(s, FD_CLOSE));
  EXPECT_TRUE(PumpUntilQuiet().empty());
}

// A handler that opens a box before it reads runs a nested loop; the data
// it has not read yet must not call it again.
TEST_F(SelectTest, NestedLoopBeforeRecvIsNotCalledAgain) {
  StartServer(TcpOnly(TcpMode::Long, 8));
  SOCKET s = ConnectTcp(FD_READ);
  std::vector<Note> nested;
  bool inside = false;
  g_on_note = [&](const Note& n) {
    if (inside) return;
    inside = true;
    nested = PumpUntilQuiet();  // as the loop of a box opened by the handler
    char buf[8];
    EXPECT_EQ(recv(n.wParam, buf, sizeof buf, 0), 8);
  };
  ASSERT_TRUE(PumpFor(1));
  EXPECT_EQ(g_notes[0], Sock(s, FD_READ));
  EXPECT_TRUE(nested.empty());
  EXPECT_EQ(g_notes.size(), 1u);
}

TEST_F(SelectTest, MaskOfZeroStopsNotificationsAndANewMaskLooksAfresh) {
  StartServer(TcpOnly(TcpMode::Long, 8));
  SOCKET s = ConnectTcp(FD_CONNECT | FD_READ | FD_CLOSE);
  ASSERT_TRUE(PumpFor(2));
  ASSERT_EQ(WSAAsyncSelect(s, hwnd, 0, 0), 0);
  char buf[4];
  ASSERT_EQ(recv(s, buf, 2, 0), 2);  // would re-enable FD_READ under the old mask
  EXPECT_TRUE(PumpUntilQuiet().empty());
  ASSERT_EQ(WSAAsyncSelect(s, hwnd, WM_SOCK, 0), 0);  // the mask alone decides
  ASSERT_EQ(recv(s, buf, 2, 0), 2);
  EXPECT_TRUE(PumpUntilQuiet().empty());
  ASSERT_EQ(WSAAsyncSelect(s, hwnd, WM_SOCK, FD_READ | FD_CLOSE), 0);
  ASSERT_TRUE(PumpFor(3));
  EXPECT_EQ(g_notes[2], Sock(s, FD_READ));
}

TEST_F(SelectTest, NothingComesAfterClosesocket) {
  StartServer(TcpOnly(TcpMode::Long, 8));
  // Closed while its connect is under way.
  SOCKET connecting = ConnectTcp(FD_CONNECT | FD_READ | FD_CLOSE);
  EXPECT_EQ(closesocket(connecting), 0);
  // Closed with data unread.
  SOCKET reading = ConnectTcp(FD_READ | FD_CLOSE);
  ASSERT_TRUE(server->WaitForConnections(2, 5000));
  ASSERT_TRUE(PumpFor(1));
  ASSERT_EQ(g_notes[0], Sock(reading, FD_READ));
  EXPECT_EQ(closesocket(reading), 0);
  EXPECT_TRUE(PumpUntilQuiet().empty());
  // The handles are gone, and the next socket does not take them over.
  char buf[4];
  EXPECT_EQ(recv(reading, buf, 4, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  SOCKET next = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_NE(next, connecting);
  EXPECT_NE(next, reading);
}

}  // namespace
}  // namespace wstest
