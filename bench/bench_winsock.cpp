// One time query through the sockets layer (service lookup, connect, read,
// close, each step a message through the loop), beside the same exchange
// over plain POSIX calls, against the test server on loopback.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_winsock_raw.h"
#include "rfc868fixture.h"
#include "w16api.h"
#include "w16headless.h"
#include "w16sock.h"
#include "w16test.h"

namespace {

// Proc records messages from WM_USER up. Each step of a query has its own number, so that Await
// can tell which one has finished.
constexpr UINT WM_SERVICE = WM_USER + 1;
constexpr UINT WM_CONNECT_EV = WM_USER + 3;
constexpr UINT WM_DATA = WM_USER + 4;
constexpr UINT kBoundTimer = 1;

// Holds just the newest message. A request may be made before Await clears this record, since its
// posted answer stays in the queue until DispatchMessage hands it to Proc.
struct Last {
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool timed_out = false;
};
Last g_last;

// Turns window messages into state that Await can poll: a message from WM_USER up replaces the
// whole record, while a timer tick only raises timed_out and leaves the rest.
LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) {
    g_last.timed_out = true;
    return 0;
  }
  if (msg >= WM_USER) {
    g_last = Last{msg, wParam, lParam, false};
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The order of construction matters: the server must be running before its ports can go into the
// services file, and the file and its variable must be there before the first lookup.
struct World {
  std::unique_ptr<rfc868::Server> server;
  HWND hwnd = 0;
  std::string services;

  World() {
    rfc868::Options o;
    o.lifetime_ms = 3600 * 1000;
    server = std::make_unique<rfc868::Server>(o);
    std::string error;
    if (!server->Start(&error)) {
      std::fprintf(stderr, "bench_winsock: %s\n", error.c_str());
      std::exit(1);
    }
    // The port in the name keeps two runs at the same time from writing to one file.
    services = "/tmp/bench_winsock_services_" + std::to_string(server->tcp_port());
    FILE* f = std::fopen(services.c_str(), "w");
    std::fprintf(f, "time %u/tcp\ntime %u/udp\n", server->tcp_port(), server->udp_port());
    std::fclose(f);
    setenv("CLOCKWELL_SERVICES", services.c_str(), 1);
    w16headless::Headless();
    w16test::UseRealClock();
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "BenchWinsock";
    RegisterClass(&wc);
    hwnd = CreateWindow("BenchWinsock", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    WSADATA data;
    WSAStartup(0x0101, &data);
  }
  ~World() {
    WSACleanup();
    server->Stop();
    std::remove(services.c_str());
  }
};

// Built on the first call. The benchmarks call it ahead of their timed loop, which keeps starting
// the server and creating the window out of the figures.
World& TheWorld() {
  static World w;
  return w;
}

// Dispatches until `msg` comes; false after five seconds without it.
bool Await(UINT msg) {
  // Without this reset a second UdpQuery(false) would return from Await at once, on the WM_DATA
  // left by the first.
  g_last = Last{};
  SetTimer(TheWorld().hwnd, kBoundTimer, 5000, nullptr);
  // Other messages are dispatched too and do not end the wait; WM_QUIT does, and gives false.
  MSG m;
  while (g_last.msg != msg && !g_last.timed_out && GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
  KillTimer(TheWorld().hwnd, kBoundTimer);
  return g_last.msg == msg;
}

sockaddr_in Loopback(WORD port) {
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_port = htons(port);
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sin;
}

bool LookUp(const char* proto, WORD* port) {
  // Static because the answer is written after the call has returned, and may still be due when
  // Await gives up.
  static char entry[MAXGETHOSTSTRUCT];
  if (!WSAAsyncGetServByName(TheWorld().hwnd, WM_SERVICE, "time", proto, entry, sizeof entry)) return false;
  if (!Await(WM_SERVICE) || WSAGETASYNCERROR(g_last.lParam)) return false;
  // Copied out because a char array need not be aligned for a servent.
  servent s;
  std::memcpy(&s, entry, sizeof s);
  *port = ntohs(static_cast<WORD>(s.s_port));
  return true;
}

bool TcpQuery(bool lookup) {
  WORD port = TheWorld().server->tcp_port();
  if (lookup && !LookUp("tcp", &port)) return false;
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return false;
  sockaddr_in sin = Loopback(port);
  // The steps run strictly in order and the first failure skips the rest. WSAAsyncSelect makes the
  // socket non-blocking, so connect has to report WSAEWOULDBLOCK here; its outcome comes with
  // FD_CONNECT. The second WSAAsyncSelect replaces the first one's events. If FD_CLOSE comes
  // before any data, the query fails.
  bool ok = WSAAsyncSelect(s, TheWorld().hwnd, WM_CONNECT_EV, FD_CONNECT) == 0 &&
            connect(s, reinterpret_cast<sockaddr*>(&sin), sizeof sin) == SOCKET_ERROR &&
            WSAGetLastError() == WSAEWOULDBLOCK && Await(WM_CONNECT_EV) && WSAGETSELECTERROR(g_last.lParam) == 0 &&
            WSAAsyncSelect(s, TheWorld().hwnd, WM_DATA, FD_READ | FD_CLOSE) == 0 && Await(WM_DATA) &&
            WSAGETSELECTEVENT(g_last.lParam) == FD_READ;
  char buf[4];
  // A single recv must bring all four bytes; a shorter read counts as failure. The socket is
  // closed either way.
  ok = ok && recv(s, buf, 4, 0) == 4;
  closesocket(s);
  return ok;
}

bool UdpQuery(bool lookup) {
  WORD port = TheWorld().server->udp_port();
  if (lookup && !LookUp("udp", &port)) return false;
  SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s == INVALID_SOCKET) return false;
  // Port 0 and the wildcard address let the system choose the local end.
  sockaddr_in any{};
  any.sin_family = AF_INET;
  sockaddr_in sin = Loopback(port);
  // Unlike over TCP, connect only sets the peer and succeeds at once, so there is no connect event
  // to await.
  bool ok = bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
            WSAAsyncSelect(s, TheWorld().hwnd, WM_DATA, FD_READ | FD_CLOSE) == 0 &&
            connect(s, reinterpret_cast<sockaddr*>(&sin), sizeof sin) == 0 && send(s, "\n", 1, 0) == 1 &&
            Await(WM_DATA) && WSAGETSELECTEVENT(g_last.lParam) == FD_READ;
  char buf[4];
  ok = ok && recv(s, buf, 4, 0) == 4;
  closesocket(s);
  return ok;
}

void BM_RawTcpQuery(benchmark::State& state) {
  uint16_t port = TheWorld().server->tcp_port();
  unsigned char buf[8];
  for (auto _ : state)
    if (rawq::TcpQuery(port, buf, sizeof buf) != 4) return state.SkipWithError("raw TCP query failed");
}

void BM_LayerTcpQuery(benchmark::State& state) {
  TheWorld();
  for (auto _ : state)
    if (!TcpQuery(true)) return state.SkipWithError("TCP query failed");
}

// Takes the port straight from the server, so the gap to BM_LayerTcpQuery is about what the lookup
// costs.
void BM_LayerTcpConnectRead(benchmark::State& state) {
  TheWorld();
  for (auto _ : state)
    if (!TcpQuery(false)) return state.SkipWithError("TCP query failed");
}

void BM_LayerServiceLookup(benchmark::State& state) {
  TheWorld();
  WORD port;
  for (auto _ : state)
    if (!LookUp("udp", &port)) return state.SkipWithError("lookup failed");
}

void BM_RawUdpQuery(benchmark::State& state) {
  uint16_t port = TheWorld().server->udp_port();
  // Room for eight bytes lets an overlong datagram show as a length other than 4.
  unsigned char buf[8];
  for (auto _ : state)
    if (rawq::UdpQuery(port, buf, sizeof buf) != 4) return state.SkipWithError("raw UDP query failed");
}

void BM_LayerUdpQuery(benchmark::State& state) {
  TheWorld();
  for (auto _ : state)
    if (!UdpQuery(true)) return state.SkipWithError("UDP query failed");
}

void BM_LayerUdpSendRead(benchmark::State& state) {
  TheWorld();
  for (auto _ : state)
    if (!UdpQuery(false)) return state.SkipWithError("UDP query failed");
}

BENCHMARK(BM_RawTcpQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerTcpQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerTcpConnectRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerServiceLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawUdpQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerUdpQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerUdpSendRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
