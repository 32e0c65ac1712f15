// What the sockets tests share: a window that records the notifications
// and replies it receives, a pump of the platform's loop that is bounded in
// real time, and the test server on loopback.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "rfc868fixture.h"
#include "user/loop.h"
#include "w16api.h"
#include "w16headless.h"
#include "w16sock.h"
#include "w16socktest.h"
#include "w16test.h"

namespace wstest {

constexpr UINT WM_SOCK = WM_USER + 3;
constexpr UINT WM_REPLY = WM_USER + 1;
constexpr UINT WM_GIVE_UP = WM_USER + 50;  // the real-time bound of a pump ran out
constexpr UINT kQuietTimer = 77;
constexpr UINT kTestTimer = 78;

struct Note {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  WORD low() const { return LOWORD(lParam); }
  WORD high() const { return HIWORD(lParam); }
};

inline std::vector<Note> g_notes;
inline std::vector<UINT> g_timers;
// Called after a note is recorded, inside its dispatch.
inline std::function<void(const Note&)> g_on_note;

inline LRESULT RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) {
    KillTimer(hwnd, wParam);
    if (wParam != kQuietTimer) g_timers.push_back(wParam);
    return 0;
  }
  if (msg >= WM_USER && msg != WM_GIVE_UP) {
    g_notes.push_back(Note{msg, wParam, lParam});
    if (g_on_note) g_on_note(g_notes.back());
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Posts WM_GIVE_UP to the window once `ms` of real time have passed,
// unless it is dropped first.
class GiveUp {
 public:
  GiveUp(HWND hwnd, int ms, WPARAM tag) {
    w16::Loop().ExpectWakeups();
    thread_ = std::thread([this, hwnd, ms, tag] {
      std::unique_lock<std::mutex> lock(m_);
      if (cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; })) return;
      w16::Loop().RunOnLoop([hwnd, tag] { PostMessage(hwnd, WM_GIVE_UP, tag, 0); });
    });
  }
  ~GiveUp() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

class SocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("CLOCKWELL_SERVICES");
    unsetenv("CLOCKWELL_HOSTS");
    w16test::ResetPlatform();
    w16headless::Headless();
    w16test::UseSimulatedClock(1700000000);
    g_notes.clear();
    g_timers.clear();
    g_on_note = nullptr;
    WNDCLASS wc{};
    wc.lpfnWndProc = RecorderProc;
    wc.lpszClassName = "SockRecorder";
    ASSERT_NE(RegisterClass(&wc), 0);
    hwnd = CreateWindow("SockRecorder", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(hwnd, 0);
    WSADATA data;
    ASSERT_EQ(WSAStartup(0x0101, &data), 0);
  }

  void TearDown() override {
    g_on_note = nullptr;
    w16test::ResetPlatform();
    unsetenv("CLOCKWELL_SERVICES");
    unsetenv("CLOCKWELL_HOSTS");
    for (auto& f : files_) std::remove(f.c_str());
  }

  // Dispatches until `count` notes in all have been recorded. The loop is
  // held meanwhile, so the simulated clock cannot run past the network.
  // False when `bound_ms` of real time pass first.
  bool PumpFor(size_t count, int bound_ms = 5000) {
    WPARAM tag = ++pumps_;
    GiveUp give_up(hwnd, bound_ms, tag);
    w16::Loop().Hold();
    ++holds_;
    bool gave_up = false;
    MSG m;
    while (g_notes.size() < count && !gave_up) {
      if (!GetMessage(&m, 0, 0, 0)) break;
      if (m.message == WM_GIVE_UP) {
        gave_up = m.wParam == tag;
        continue;
      }
      Dispatch(m);
    }
    --holds_;
    w16::Loop().Release();
    return g_notes.size() >= count;
  }

  // Dispatches until the loop has been idle: a timer on the simulated clock
  // fires only once sockets and lookups have stayed quiet for the loop's
  // grace period. Returns the notes recorded meanwhile. A pump running
  // around this one (inside a handler) lets go of the clock meanwhile.
  std::vector<Note> PumpUntilQuiet() {
    size_t before = g_notes.size();
    WPARAM tag = ++pumps_;
    GiveUp give_up(hwnd, 5000, tag);
    for (int i = 0; i < holds_; ++i) w16::Loop().Release();
    SetTimer(hwnd, kQuietTimer, 65000, nullptr);  // after any timer of the test's
    bool quiet = false;
    MSG m;
    while (!quiet) {
      if (!GetMessage(&m, 0, 0, 0)) break;
      if (m.message == WM_GIVE_UP) {
        if (m.wParam == tag) break;
        continue;
      }
      Dispatch(m);
      quiet = m.message == WM_TIMER && m.wParam == kQuietTimer;
    }
    KillTimer(hwnd, kQuietTimer);
    for (int i = 0; i < holds_; ++i) w16::Loop().Hold();
    EXPECT_TRUE(quiet) << "the loop never went quiet";
    return std::vector<Note>(g_notes.begin() + static_cast<long>(before), g_notes.end());
  }

  // A message posted to no window is recorded too: nothing here posts one,
  // so it would be a notification gone astray.
  static void Dispatch(const MSG& m) {
    if (m.hwnd == 0)
      g_notes.push_back(Note{m.message, m.wParam, m.lParam});
    else
      DispatchMessage(&m);
  }

  void StartServer(rfc868::Options options) {
    options.fixed = true;
    options.value = kValue;
    options.lifetime_ms = 60000;
    server = std::make_unique<rfc868::Server>(options);
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
  }

  static sockaddr_in Loopback(uint16_t port) {
    sockaddr_in sin;
    std::memset(&sin, 0, sizeof sin);
    sin.sin_family = AF_INET;
    sin.sin_port = htons(port);
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sin;
  }

  static int Connect(SOCKET s, uint16_t port) {
    sockaddr_in sin = Loopback(port);
    return connect(s, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
  }

  static int BindAny(SOCKET s) {
    sockaddr_in sin;
    std::memset(&sin, 0, sizeof sin);
    sin.sin_family = AF_INET;
    sin.sin_port = htons(0);
    sin.sin_addr.s_addr = htonl(INADDR_ANY);
    return bind(s, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
  }

  // A TCP socket selected for `events` and connecting to the server.
  SOCKET ConnectTcp(LONG events) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(WSAAsyncSelect(s, hwnd, WM_SOCK, events), 0);
    EXPECT_EQ(Connect(s, server->tcp_port()), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    return s;
  }

  // A file of the test's own, removed when it ends.
  std::string WriteFile(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + "winsock_" + std::to_string(getpid()) + "_" + name;
    std::ofstream(path) << text;
    files_.push_back(path);
    return path;
  }

  static Note Sock(SOCKET s, WORD event, WORD error = 0) { return Note{WM_SOCK, s, MAKELONG(event, error)}; }

  static constexpr uint32_t kValue = 0xE1234567u;

  HWND hwnd = 0;
  std::unique_ptr<rfc868::Server> server;

 private:
  WPARAM pumps_ = 0;
  int holds_ = 0;
  std::vector<std::string> files_;
};

inline rfc868::Options TcpOnly(rfc868::TcpMode mode = rfc868::TcpMode::Time, int bytes = 4) {
  rfc868::Options o;
  o.udp = false;
  o.tcp_mode = mode;
  o.bytes = bytes;
  return o;
}

inline rfc868::Options UdpOnly(rfc868::UdpMode mode = rfc868::UdpMode::Time, int bytes = 4) {
  rfc868::Options o;
  o.tcp = false;
  o.udp_mode = mode;
  o.bytes = bytes;
  return o;
}

inline bool operator==(const Note& a, const Note& b) {
  return a.msg == b.msg && a.wParam == b.wParam && a.lParam == b.lParam;
}

inline std::ostream& operator<<(std::ostream& os, const Note& n) {
  return os << "{msg " << n.msg << ", wParam " << n.wParam << ", event/length " << n.low() << ", error "
            << n.high() << "}";
}

inline uint32_t BigEndian(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

}  // namespace wstest
