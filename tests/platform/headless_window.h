// A main window with a caption on the headless display, on the simulated
// clock, and the loop that runs until the display closes it.
#pragma once

#include <gtest/gtest.h>

#include "w16api.h"
#include "w16headless.h"
#include "w16test.h"

namespace headless_window {

inline LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }
  void TearDown() override { w16test::ResetPlatform(); }

  // A fresh platform and main window.
  void Restart() {
    w16test::ResetPlatform();
    w16headless::Headless();
    w16test::UseSimulatedClock(1700000000);
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "HeadlessMain";
    ASSERT_NE(RegisterClass(&wc), 0);
    main_ = CreateWindow("HeadlessMain", "Clockwell", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    ASSERT_NE(main_, 0);
    ShowWindow(main_, SW_SHOW);
  }

  w16headless::Screen& screen() { return w16headless::Headless(); }

  // Runs the loop until the window is gone (the display closes it when the
  // actions are over); the quit message's code.
  int Run() {
    MSG m;
    for (int guard = 0; guard < 100000; ++guard) {
      if (!GetMessage(&m, 0, 0, 0)) return static_cast<int>(m.wParam);
      DispatchMessage(&m);
    }
    ADD_FAILURE() << "the loop did not end";
    return -1;
  }

  HWND main_ = 0;
};

}  // namespace headless_window
