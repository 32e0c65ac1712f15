// The message loop: Windows' priorities, nested box loops, timers on the
// simulated clock, and windows destroyed inside their own handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "w16api.h"
#include "w16headless.h"
#include "w16test.h"

namespace {

std::vector<std::string> g_log;
HWND g_box_owner = 0;
int g_box_answer = -1;

LRESULT Recorder(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      g_log.push_back("paint");
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_TIMER:
      g_log.push_back("timer " + std::to_string(wParam));
      return 0;
    case WM_USER:
      g_log.push_back("posted " + std::to_string(wParam));
      return 0;
    case WM_USER + 1:  // opens a box, as a handler reporting an error does
      g_log.push_back("box");
      g_box_answer = MessageBox(g_box_owner, "text", "Clockwell", MB_OKCANCEL);
      g_log.push_back("box done");
      return 0;
    case WM_USER + 2:  // destroys itself and then uses its own handle
      DestroyWindow(hwnd);
      g_log.push_back(IsWindow(hwnd) ? "still a window" : "gone");
      SetWindowText(hwnd, "after");
      return 0;
    case WM_DESTROY:
      g_log.push_back("destroy");
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w16test::ResetPlatform();
    w16headless::Headless();
    w16test::UseSimulatedClock(1700000000);
    g_log.clear();
    g_box_answer = -1;
    WNDCLASS wc{};
    wc.lpfnWndProc = Recorder;
    wc.lpszClassName = "Recorder";
    ASSERT_NE(RegisterClass(&wc), 0);
    hwnd = CreateWindow("Recorder", "main", WS_POPUP | WS_CAPTION, 0, 0, 200, 100, 0, 0, 0, nullptr);
    ASSERT_NE(hwnd, 0);
    g_box_owner = hwnd;
  }
  void TearDown() override { w16test::ResetPlatform(); }

  // Dispatches until `count` messages were recorded, or the quit message.
  void Pump(size_t count) {
    MSG m;
    for (int guard = 0; g_log.size() < count && guard < 1000; ++guard) {
      if (!GetMessage(&m, 0, 0, 0)) break;
      DispatchMessage(&m);
    }
  }

  HWND hwnd = 0;
};

TEST_F(LoopTest, PostedBeforePaintBeforeTimer) {
  ShowWindow(hwnd, SW_SHOW);  // leaves an update region
  ASSERT_EQ(SetTimer(hwnd, 7, 0, nullptr), 7u);
  w16test::SimAdvanceMs(5);  // the timer is due already
  PostMessage(hwnd, WM_USER, 1, 0);
  PostMessage(hwnd, WM_USER, 2, 0);
  Pump(4);
  EXPECT_EQ(g_log, (std::vector<std::string>{"posted 1", "posted 2", "paint", "timer 7"}));
}

TEST_F(LoopTest, TimersFireOnTheSimulatedClockInOrder) {
  SetTimer(hwnd, 1, 3000, nullptr);
  SetTimer(hwnd, 2, 1000, nullptr);
  uint64_t start = w16test::SimCalendar();
  Pump(4);
  // At 3 s both are due: the one armed first comes first.
  EXPECT_EQ(g_log, (std::vector<std::string>{"timer 2", "timer 2", "timer 1", "timer 2"}));
  EXPECT_EQ(w16test::SimCalendar() - start, 3) << "time jumped to each due timer, no further";
  EXPECT_TRUE(KillTimer(hwnd, 1));
  EXPECT_FALSE(KillTimer(hwnd, 1));
  EXPECT_EQ(w16test::TimerCount(), 1u);
}

TEST_F(LoopTest, NestedBoxLoopKeepsDispatchingTimers) {
  SetTimer(hwnd, 5, 2000, nullptr);
  PostMessage(hwnd, WM_USER + 1, 0, 0);
  w16headless::Headless().Wait(5000);  // while the box is up, time passes
  w16headless::Headless().Answer(IDCANCEL);
  Pump(5);
  ASSERT_GE(g_log.size(), 5u);
  EXPECT_EQ(g_log[0], "box");
  EXPECT_EQ(g_log[1], "timer 5");
  EXPECT_EQ(g_log[2], "timer 5");
  EXPECT_EQ(g_log[3], "box done");
  EXPECT_EQ(g_box_answer, IDCANCEL);
  EXPECT_FALSE(IsWindowEnabled(hwnd) == FALSE) << "the owner is enabled again";
}

TEST_F(LoopTest, InputToTheOwnerIsBlockedWhileItsBoxIsUp) {
  PostMessage(hwnd, WM_USER + 1, 0, 0);
  w16headless::Headless().Then([&] {
    EXPECT_TRUE(w16headless::Headless().BoxOpen());
    EXPECT_FALSE(IsWindowEnabled(hwnd));
  });
  w16headless::Headless().Close();  // ignored: the owner is disabled
  w16headless::Headless().Answer(IDOK);
  Pump(2);
  EXPECT_EQ(g_box_answer, IDOK);
  EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(LoopTest, DestroyingTheOwnerEndsItsBox) {
  PostMessage(hwnd, WM_USER + 1, 0, 0);
  w16headless::Headless().Then([&] { DestroyWindow(hwnd); });
  Pump(3);
  EXPECT_EQ(g_log, (std::vector<std::string>{"box", "destroy", "box done"}));
  EXPECT_EQ(g_box_answer, IDCANCEL) << "a box nobody can answer any more takes Cancel";
}

TEST_F(LoopTest, WindowDestroyedInsideItsOwnHandler) {
  HWND child = CreateWindow("Recorder", "", WS_CHILD, 0, 0, 10, 10, hwnd, 0, 0, nullptr);
  ASSERT_NE(child, 0);
  SetTimer(hwnd, 3, 100, nullptr);
  PostMessage(hwnd, WM_USER + 2, 0, 0);
  PostMessage(hwnd, WM_USER, 9, 0);  // queued for a window that will be gone
  Pump(3);
  EXPECT_EQ(g_log, (std::vector<std::string>{"destroy", "destroy", "gone"})) << "the parent first, then the child";
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(w16test::TimerCount(), 0u) << "its timers went with it";
  // The posted message for the destroyed window is dropped; the loop goes on.
  PostQuitMessage(0);
  MSG m;
  int dispatched = 0;
  while (GetMessage(&m, 0, 0, 0) && dispatched < 10) {
    DispatchMessage(&m);
    ++dispatched;
  }
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(g_log.size(), 3u);
}

TEST_F(LoopTest, QuitComesAfterPostedMessagesWithItsCode) {
  PostMessage(hwnd, WM_USER, 1, 0);
  PostQuitMessage(0);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 0);
}

TEST_F(LoopTest, SixteenBitTimerCountAndFaults) {
  // The count is 16 bits: 65 seconds is the longest arming.
  SetTimer(hwnd, 1, static_cast<UINT>(65 * 1000), nullptr);
  w16test::FailNext(w16test::Op::SetTimer, 1);
  EXPECT_EQ(SetTimer(hwnd, 2, 10, nullptr), 0u);
  EXPECT_EQ(SetTimer(hwnd, 2, 10, nullptr), 2u);
  EXPECT_EQ(SetTimer(static_cast<HWND>(0x7777), 1, 10, nullptr), 0u) << "no timer for an unknown window";
}

}  // namespace
