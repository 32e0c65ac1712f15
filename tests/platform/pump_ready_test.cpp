// The loop's non-blocking turn, which a display runs while the toolkit's own
// loop has control (a popup menu being tracked): it dispatches what is ready
// now in Windows' order and never waits, and it leaves WM_QUIT for the loop
// that owns it.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "display/fixed_metrics.h"
#include "user/internal.h"
#include "user/loop.h"
#include "w16api.h"
#include "w16headless.h"
#include "w16test.h"

namespace {

std::vector<std::string> g_seen;

LRESULT Recorder(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      g_seen.push_back("paint");
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_TIMER: g_seen.push_back("timer " + std::to_string(wParam)); return 0;
    case WM_USER: g_seen.push_back("posted " + std::to_string(wParam)); return 0;
    case WM_USER + 1:  // what closing the window from a menu's loop comes to
      g_seen.push_back("quit");
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class PumpReadyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w16test::ResetPlatform();
    w16headless::Headless();
    w16test::UseSimulatedClock(1700000000);
    g_seen.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = Recorder;
    wc.lpszClassName = "Recorder";
    ASSERT_NE(RegisterClass(&wc), 0);
    hwnd = CreateWindow("Recorder", "main", WS_POPUP | WS_CAPTION, 0, 0, 200, 100, 0, 0, 0, nullptr);
    ASSERT_NE(hwnd, 0);
  }
  void TearDown() override {
    for (int fd : fds)
      if (fd >= 0) close(fd);
    w16test::ResetPlatform();
  }

  // Turns until nothing is ready (bounded); the count of turns that
  // dispatched.
  int Drain() {
    int n = 0;
    while (n < 100 && w16::PumpReady()) ++n;
    return n;
  }

  HWND hwnd = 0;
  std::vector<int> fds;
};

TEST_F(PumpReadyTest, NothingReadyReturnsAtOnce) {
  SetTimer(hwnd, 1, 5000, nullptr);  // not due: no waiting for it, no jump of the simulated clock
  int64_t before = w16test::SimCalendar();
  EXPECT_FALSE(w16::PumpReady());
  EXPECT_TRUE(g_seen.empty());
  EXPECT_EQ(w16test::SimCalendar(), before);
}

TEST_F(PumpReadyTest, OneMessageATurnInWindowsOrder) {
  ShowWindow(hwnd, SW_SHOW);  // an update region
  SetTimer(hwnd, 7, 100, nullptr);
  w16test::SimAdvanceMs(100);
  PostMessage(hwnd, WM_USER, 1, 0);
  PostMessage(hwnd, WM_USER, 2, 0);
  EXPECT_TRUE(w16::PumpReady());
  EXPECT_EQ(g_seen, (std::vector<std::string>{"posted 1"}));
  EXPECT_EQ(Drain(), 3);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"posted 1", "posted 2", "paint", "timer 7"}));
}

TEST_F(PumpReadyTest, QuitStaysForTheOwningLoop) {
  PostMessage(hwnd, WM_USER, 1, 0);
  PostQuitMessage(3);
  PostMessage(hwnd, WM_USER, 2, 0);
  EXPECT_EQ(Drain(), 2) << "posted messages still go before the quit";
  SetTimer(hwnd, 7, 0, nullptr);
  w16test::SimAdvanceMs(1);
  EXPECT_FALSE(w16::PumpReady()) << "with a quit pending, neither paint nor timers go";
  MSG m;
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"posted 1", "posted 2"}));
}

TEST_F(PumpReadyTest, ReadyDescriptorRunsItsWatchAndItsMessageGoesInTheSameTurn) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  fds = {p[0], p[1]};
  int calls = 0;
  w16::Loop().AddWatch(p[0], POLLIN, [&](short revents) {
    ++calls;
    EXPECT_TRUE(revents & POLLIN);
    char c;
    ASSERT_EQ(read(p[0], &c, 1), 1);
    PostMessage(hwnd, WM_USER, static_cast<WPARAM>(c), 0);
  });
  EXPECT_FALSE(w16::PumpReady()) << "an idle descriptor";
  ASSERT_EQ(write(p[1], "\x05", 1), 1);
  EXPECT_TRUE(w16::PumpReady());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"posted 5"}));
  EXPECT_FALSE(w16::PumpReady());
  EXPECT_EQ(calls, 1) << "a drained descriptor does not fire again";
}

TEST_F(PumpReadyTest, CallsFromOtherThreadsRun) {
  bool ran = false;
  w16::Loop().RunOnLoop([&] {
    ran = true;
    PostMessage(hwnd, WM_USER, 9, 0);
  });
  EXPECT_TRUE(w16::PumpReady());
  EXPECT_TRUE(ran);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"posted 9"}));
}

// A display whose first wait runs a modal loop of its own, pumping the
// program's messages as the FLTK display does while a popup is tracked.
class ModalLoopDisplay : public w16::Display {
 public:
  explicit ModalLoopDisplay(HWND hwnd) : hwnd_(hwnd) {}
  const char* Name() const override { return "modal-loop"; }
  TEXTMETRIC FontMetrics(int font) override { return w16::FixedFontMetrics(font); }
  int TextWidth(int font, const char*, int count) override { return w16::FixedTextWidth(font, count); }
  int SystemMetric(int index) override { return w16::FixedSystemMetric(index); }
  void Wait(std::vector<pollfd>&, int timeout_ms) override {
    timeouts.push_back(timeout_ms);
    if (timeouts.size() > 1) return;
    PostMessage(hwnd_, WM_USER + 1, 0, 0);
    for (int i = 0; i < 10 && w16::PumpReady(); ++i) {
    }
  }
  std::vector<int> timeouts;

 private:
  HWND hwnd_;
};

TEST_F(PumpReadyTest, AQuitLeftByTheModalLoopEndsTheWaitingLoop) {
  auto display = std::make_unique<ModalLoopDisplay>(hwnd);
  ModalLoopDisplay* d = display.get();
  w16::InstallDisplay(std::move(display));
  MSG m;
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0)) << "the quit comes out";
  EXPECT_EQ(g_seen, (std::vector<std::string>{"quit"}));
  for (int t : d->timeouts) EXPECT_GE(t, 0) << "the loop went to wait without limit with a quit pending";
  w16::InstallDisplay(nullptr);
  w16headless::Headless();
}

}  // namespace
