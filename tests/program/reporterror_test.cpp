// ReportError: two lines into the log, then a beep and a stop box with the
// message and, for a positive code, the error text below it.
#include "case_name.h"
#include <string>
#include <vector>

#include "harness.h"
#include "log/log.h"
#include "messages/messages.h"
#include "shell/shell.h"
#include "zotar.h"

namespace {

using harness::ProgramTest;

// In each row `box` is `first` alone for a code of 0 or below, and `first`, a newline and `second`
// for a positive code.
struct ReportCase {
  const char* name;
  INT16 message;
  INT16 code;
  std::string first, second;  // the two log lines
  std::string box;
};

// Both log lines are expected whatever the code is; the sign of the code decides only the box.
// 10000 is positive, so its text joins the box although it reads "No error", while 0 and -1 get
// the fallback line in the log and nothing below the message.
const ReportCase kReportCases[] = {
    {"host_not_found", IDS_BADHOST, 11001, "Unrecognized host name.", "WSAHOST_NOT_FOUND: Host not found",
     "Unrecognized host name.\nWSAHOST_NOT_FOUND: Host not found"},
    {"broken_winsock_with_10000", IDS_BROKENWINSOCK, 10000, "Oops... You may have a broken WinSock.DLL!",
     "WSABASEERR: No error", "Oops... You may have a broken WinSock.DLL!\nWSABASEERR: No error"},
    {"code_0_logs_the_fallback_and_boxes_the_message_alone", IDS_NOCONNECT, 0, "Cannot connect to remote server!",
     "Windows Sockets error 0", "Cannot connect to remote server!"},
    {"negative_code_is_not_positive", IDS_NOSEND, -1, "Cannot send query to remote server!",
     "Windows Sockets error -1", "Cannot send query to remote server!"},
    {"longest_combination_fits", IDS_NOCANCEL, 11003, "Error occurred attempting to cancel request!",
     "WSANO_RECOVERY: Non-Recoverable errors: FORMERR, REFUSED, NOTIMP",
     "Error occurred attempting to cancel request!\nWSANO_RECOVERY: Non-Recoverable errors: FORMERR, REFUSED, NOTIMP"},
    {"unlisted_code_uses_the_fallback", IDS_NORECV, 10072, "Error occurred during retrieval!",
     "Windows Sockets error 10072", "Error occurred during retrieval!\nWindows Sockets error 10072"},
};

class ReportErrorTest : public ProgramTest, public ::testing::WithParamInterface<ReportCase> {};
PRINT_CASE_AS_NAME(ReportCase)

// The texts of the lines in the published chain, the placeholder skipped.
std::vector<std::string> StoredLines() {
  std::vector<std::string> lines;
  HLOCAL h = LogView.firstLine;
  if (auto* placeholder = static_cast<LogLine*>(LocalLock(h))) {
    // The handle of the next line is copied out while the block is still locked, because the
    // pointer is good only until LocalUnlock.
    HLOCAL next = placeholder->next;
    LocalUnlock(h);
    h = next;
  }
  // The bound ends the walk if the chain loops back on itself; ten lines would then fail the
  // comparison with two instead of hanging the test.
  while (h != 0 && lines.size() < 10) {
    auto* line = static_cast<LogLine*>(LocalLock(h));
    if (!line) break;
    std::string text;
    // A line without a text handle still counts, as an empty string.
    if (line->text) {
      text = static_cast<const char*>(LocalLock(line->text));
      LocalUnlock(line->text);
    }
    HLOCAL next = line->next;
    LocalUnlock(h);
    lines.push_back(text);
    h = next;
  }
  return lines;
}

TEST_P(ReportErrorTest, LogsTwoLinesThenShowsTheBox) {
  const ReportCase& c = GetParam();
  // Differs from IDOK, so a ReportError that never came back cannot pass the last check.
  int result = -1;
  std::vector<std::string> rows_during, stored_during;
  size_t beeps_during = 0;
  bool box_open = false;
  screen().Then([&] {
    LogReset();
    // Moves the next free row to 3 without storing lines, so the window shows five rows (0 to 4)
    // while the chain holds just the two new ones.
    LogView.lastRow = 2;  // lines already written by the query
    result = ReportError(c.message, c.code);
  });
  // Taken while ReportError waits in its box.
  screen().Then([&] {
    box_open = screen().BoxOpen();
    rows_during = screen().Rows();
    stored_during = StoredLines();
    beeps_during = screen().Beeps().size();
  });
  // Has to be queued after the look at the open box: the answer closes it and lets ReportError
  // return.
  screen().Answer(IDOK);
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(screen().Stuck());

  EXPECT_TRUE(box_open);
  // Stops the test here on a wrong count, since the next checks index rows 3 and 4.
  ASSERT_EQ(rows_during.size(), 5u);
  EXPECT_EQ(rows_during[3], c.first);
  EXPECT_EQ(rows_during[4], c.second);
  EXPECT_EQ(stored_during, (std::vector<std::string>{c.first, c.second}));
  EXPECT_EQ(beeps_during, 1u);

  ASSERT_EQ(screen().Boxes().size(), 1u);
  const w16headless::BoxRecord& box = screen().Boxes()[0];
  EXPECT_EQ(box.text, c.box);
  EXPECT_EQ(box.title, "Clockwell");
  EXPECT_EQ(box.style, static_cast<UINT>(MB_OK | MB_ICONHAND));
  EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
  EXPECT_EQ(box.owner, MainWindow);
  EXPECT_EQ(box.beep, static_cast<UINT>(MB_ICONHAND)) << "the beep comes right before the box";
  EXPECT_EQ(result, IDOK);
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Messages, ReportErrorTest, ::testing::ValuesIn(kReportCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
