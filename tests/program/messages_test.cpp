// Message texts by string id, their fallback, and the error box alone.
#include <string>

#include "harness.h"
#include "kernel/resources.h"
#include "messages/messages.h"
#include "shell/shell.h"

namespace {

using harness::ProgramTest;

TEST_F(ProgramTest, LoadMessageTextAndItsFallback) {
  AppInstance = w16::kTaskInstance;
  const struct {
    INT16 id;
    const char* text;
  } cases[] = {
      {2, "Cannot locate port for time service!"},
      {17, "Version 2.0.0 or later of CTL3D.DLL needed!"},
      {18, "Unable to set the system time!"},
      {10051, "WSAENETUNREACH: Network in unreachable"},
      {11004, "WSANO_DATA: Valid name, no data record of requested type"},
      {0, "Windows Sockets error 0"},
      {1, "Windows Sockets error 1"},
      {10, "Windows Sockets error 10"},
      {10001, "Windows Sockets error 10001"},
      {10072, "Windows Sockets error 10072"},
      {10101, "Windows Sockets error 10101"},
      {-5, "Windows Sockets error -5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_STREQ(LoadMessageText(c.id), c.text);
  }
  // One shared buffer: each fetch overwrites the last.
  LPSTR first = LoadMessageText(3);
  LPSTR second = LoadMessageText(11001);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "WSAHOST_NOT_FOUND: Host not found");
}

TEST_F(ProgramTest, EveryTableTextFitsTheBuffer) {
  AppInstance = w16::kTaskInstance;
  for (int i = 0; i < StringTableCount(); ++i) {
    const STRINGRES16& s = StringTableEntries()[i];
    SCOPED_TRACE(s.id);
    EXPECT_LT(std::string(s.text).size(), 128u);
    EXPECT_STREQ(LoadMessageText(static_cast<INT16>(s.id)), s.text);
  }
  EXPECT_EQ(StringTableCount(), 16 + 51) << "the program's messages and the WinSock texts";
}

TEST_F(ProgramTest, ShowErrorBoxBeepsAndWritesNoLog) {
  screen().Then([] { ShowErrorBox(10050); });
  std::vector<std::string> rows;
  screen().Then([&] { rows = screen().Rows(); });
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(screen().Boxes().size(), 1u);
  const auto& box = screen().Boxes()[0];
  EXPECT_EQ(box.text, "WSAENETDOWN: Network is down");
  EXPECT_EQ(box.title, "Clockwell");
  EXPECT_EQ(box.style, static_cast<UINT>(MB_OK | MB_ICONHAND));
  EXPECT_EQ(box.beep, static_cast<UINT>(MB_ICONHAND));
  EXPECT_NE(box.owner, 0);
  EXPECT_EQ(box.owner, MainWindow);
  for (const auto& row : rows) EXPECT_TRUE(row.empty()) << row;
}

}  // namespace
