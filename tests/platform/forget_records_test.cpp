// The headless display forgetting what it has recorded, as a long run does:
// what was seen goes, a box still open keeps its record and gets its answer.
#include <cstddef>

#include "headless_window.h"
#include "w16api.h"

namespace {

class ForgetRecordsTest : public headless_window::MainWindowTest {
 protected:
  // What a failure's report does: a new caption, a beep and its box.
  void ReportFailure() {
    SetWindowText(main_, "Clockwell - seen");
    MessageBeep(MB_ICONHAND);
    MessageBox(main_, "Cannot connect to remote server!", "Clockwell", MB_OK | MB_ICONHAND);
  }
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
