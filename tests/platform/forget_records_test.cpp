// The headless display forgetting what it has recorded, as a long run does:
// what was seen goes, a box still open keeps its record and gets its answer.
#include <gtest/gtest.h>

#include <cstddef>

#include "w16api.h"
#include "w16headless.h"
#include "w16test.h"

namespace {

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A main window with a caption on the headless display, and its loop.
class ForgetRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w16test::ResetPlatform();
    w16headless::Headless();
    w16test::UseSimulatedClock(1700000000);
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "RecordsMain";
    ASSERT_NE(RegisterClass(&wc), 0);
    main_ = CreateWindow("RecordsMain", "Clockwell", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 0, nullptr);
    ASSERT_NE(main_, 0);
    ShowWindow(main_, SW_SHOW);
  }
  void TearDown() override { w16test::ResetPlatform(); }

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

  // What a failure's report does: a new caption, a beep and its box.
  void ReportFailure() {
    SetWindowText(main_, "Clockwell - seen");
    MessageBeep(MB_ICONHAND);
    MessageBox(main_, "Cannot connect to remote server!", "Clockwell", MB_OK | MB_ICONHAND);
  }

  HWND main_ = 0;
};

TEST_F(ForgetRecordsTest, ForgetsWhatWasSeenButNotTheOpenBox) {
  struct Seen {
    size_t captions = 0, transcript = 0, beeps = 0, boxes = 0;
  };
  auto look = [this] {
    return Seen{screen().Captions().size(), screen().Transcript().size(), screen().Beeps().size(),
                screen().Boxes().size()};
  };
  Seen before, while_open, after_answer, at_end;
  screen().Then([&] { ReportFailure(); });
  // Taken while the box waits: the beep, the captions and the transcript
  // so far go; the box stays, because its answer is still to come.
  screen().Then([&] {
    before = look();
    screen().ForgetRecords();
    while_open = look();
  });
  screen().Answer(IDOK);
  screen().Then([&] {
    after_answer = look();
    screen().ForgetRecords();
    at_end = look();
  });
  EXPECT_EQ(Run(), 0);

  EXPECT_GE(before.captions, 1u);
  EXPECT_GE(before.transcript, 2u);
  EXPECT_EQ(before.beeps, 1u);
  EXPECT_EQ(before.boxes, 1u);
  EXPECT_EQ(while_open.captions, 0u);
  EXPECT_EQ(while_open.transcript, 0u);
  EXPECT_EQ(while_open.beeps, 0u);
  EXPECT_EQ(while_open.boxes, 1u);
  EXPECT_EQ(after_answer.boxes, 1u);
  EXPECT_EQ(at_end.boxes, 0u);
  EXPECT_EQ(at_end.transcript, 0u);
  EXPECT_FALSE(screen().Stuck());
}

TEST_F(ForgetRecordsTest, TheOpenBoxGetsItsAnswer) {
  int answer = 0;
  screen().Then([&] { ReportFailure(); });
  screen().Then([&] { screen().ForgetRecords(); });
  screen().Answer(IDOK);
  screen().Then([&] {
    if (!screen().Boxes().empty()) answer = screen().Boxes().back().answer;
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(answer, IDOK);
}

}  // namespace
