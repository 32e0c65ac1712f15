// The frame window's commands around a query: the four ways to close it
// (at once without a query, asking during one, never asking in command-line
// mode), the states of the host popup and the system menu, and the focus on
// activation.
#include <string>
#include <vector>

#include "case_name.h"
#include "net/net.h"
#include "query_fixture.h"
#include "shell/shell.h"
#include "w16socktest.h"
#include "zotar.h"

namespace {

using queryfixture::QueryTest;

// One way to close the frame window. Each row runs through both tests below, so all four ways must
// behave alike with and without a query.
struct CloseCase {
  const char* name;
  void (*close)(w16headless::Screen&);
};

const CloseCase kCloses[] = {
    {"exit", [](w16headless::Screen& s) { s.Menu(IDM_EXIT); }},
    {"system_menu_close", [](w16headless::Screen& s) { s.SystemMenu(SC_CLOSE); }},
    {"alt_f4", [](w16headless::Screen& s) { s.Key(VK_F4, true); }},
    {"close_button", [](w16headless::Screen& s) { s.Close(); }},
};

class CloseTest : public QueryTest, public ::testing::WithParamInterface<CloseCase> {};
PRINT_CASE_AS_NAME(CloseCase)

TEST_P(CloseTest, WithoutAQueryClosesAtOnce) {
  Settings("Host1=kept\n");
  GetParam().close(screen());
  // Must never run: the program should be gone by then, and reaching this step is itself the
  // failure.
  screen().Then([&] { ADD_FAILURE() << "still running after the close"; });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(screen().Boxes().empty());
  EXPECT_NE(ReadSettings().find("Host1=kept"), std::string::npos) << "the history was saved";
}

TEST_P(CloseTest, DuringAQueryAsks) {
  rfc868::Options o;
  // A server that does not answer keeps the query waiting, so the close one second later falls in
  // the middle of it.
  o.udp_mode = rfc868::UdpMode::Silent;
  Serve(o);
  Settings("UseTCP=0\n");
  screen().Menu(IDM_OPEN);
  screen().Wait(1000);
  GetParam().close(screen());
  // Answers the question raised by the close queued just before. Cancel leaves window and query as
  // they were, so the second close has to ask again.
  screen().Answer(IDCANCEL);
  screen().Then([&] {
    EXPECT_EQ(QueryBusy, 1) << "Cancel lets the query go on";
    EXPECT_TRUE(IsWindow(MainWindow));
  });
  GetParam().close(screen());
  screen().Answer(IDOK);
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(screen().Boxes().size(), 2u);
  for (const auto& box : screen().Boxes()) {
    EXPECT_EQ(box.text, "There is an active socket connection!");
    // MB_DEFBUTTON2 makes Cancel the default, so a hasty Enter does not break off the query.
    EXPECT_EQ(box.style, static_cast<UINT>(MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONEXCLAMATION));
    EXPECT_EQ(box.default_button, IDCANCEL);
    EXPECT_EQ(box.beep, static_cast<UINT>(MB_ICONEXCLAMATION));
  }
  EXPECT_NE(ReadSettings().find("Host1=127.0.0.1"), std::string::npos) << "OK saved the history";
  // Closing during a query must also release what the query holds: its socket, its timers and the
  // network window.
  EXPECT_EQ(w16test::OpenSockets(), 0u) << "the query's socket was closed";
  EXPECT_EQ(w16test::TimerCount(), 0u);
  EXPECT_FALSE(IsWindow(NetWindow));
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseTest, ::testing::ValuesIn(kCloses),
                         [](const auto& info) { return std::string(info.param.name); });

// No Open command is queued, because the host on the command line starts the query. The silent
// server keeps it pending when the close comes.
TEST_F(QueryTest, CommandLineModeNeverAsks) {
  rfc868::Options o;
  o.udp_mode = rfc868::UdpMode::Silent;
  Serve(o);
  Settings("UseTCP=0\n");
  screen().Wait(1000);
  screen().Close();
  EXPECT_EQ(Run("127.0.0.1"), 1) << "closed before the time came";
  EXPECT_TRUE(screen().Boxes().empty()) << "a close in command-line mode never asks";
  EXPECT_EQ(w16test::OpenSockets(), 0u);
}

TEST_F(QueryTest, CommandLineModeClosesAfterAFailureToo) {
  rfc868::Options o;
  o.tcp_mode = rfc868::TcpMode::Refuse;
  Serve(o);
  Settings("UseTCP=1\n");
  // Dismisses the error box of the refused connection. No close is queued after it, so the program
  // has to end on its own, with 1 as no time was received.
  screen().Answer(IDOK);
  EXPECT_EQ(Run("127.0.0.1"), 1);
  ASSERT_EQ(screen().Boxes().size(), 1u);
  EXPECT_FALSE(screen().Stuck()) << "it closed by itself";
}

TEST_F(QueryTest, HostPopupStates) {
  // No host: Open is grayed even with no query.
  WriteSettings("[Pellaro]\n");
  // The popup is opened before its items are read, because the graying is brought up to date on
  // opening.
  screen().OpenMenu(0);
  std::vector<w16headless::MenuItemView> items;
  screen().Then([&] { items = screen().MenuItems(0); });
  screen().OpenMenu(1);
  std::vector<w16headless::MenuItemView> help;
  screen().Then([&] { help = screen().MenuItems(1); });
  EXPECT_EQ(Run(), 0);
  // The four items are Open, Setup, a separator and Exit, so index 3 is Exit.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[0].grayed) << "Open with an empty host";
  EXPECT_FALSE(items[1].grayed);
  EXPECT_FALSE(items[3].grayed);
  for (const auto& item : help) EXPECT_FALSE(item.grayed);
}

TEST_F(QueryTest, SystemMenuSizeAndMaximizeAreGrayedEachTime) {
  std::vector<w16headless::MenuItemView> first, second;
  screen().Then([] {
    // Something enables them between two openings.
    HMENU m = GetSystemMenu(MainWindow, FALSE);
    EnableMenuItem(m, SC_SIZE, MF_BYCOMMAND | MF_ENABLED);
  });
  // In lParam the low word is the popup's position and the high word, 1 here, marks it as the
  // system menu.
  screen().Then([] { SendMessage(MainWindow, WM_INITMENUPOPUP, GetSystemMenu(MainWindow, FALSE), MAKELONG(0, 1)); });
  screen().Then([&] { first = screen().SystemMenuItems(); });
  screen().Then([] { EnableMenuItem(GetSystemMenu(MainWindow, FALSE), SC_MAXIMIZE, MF_BYCOMMAND | MF_ENABLED); });
  screen().SystemMenu(SC_MINIMIZE);  // opens the menu as a person does
  screen().Then([&] { second = screen().SystemMenuItems(); });
  EXPECT_EQ(Run(), 0);
  // The standard system menu runs Restore, Move, Size, Minimize, Maximize, separator, Close. Size
  // was enabled before the first opening and Maximize before the second, so graying them once at
  // start-up would not pass.
  for (auto* items : {&first, &second}) {
    ASSERT_GE(items->size(), 5u);
    EXPECT_TRUE((*items)[2].grayed) << "Size";
    EXPECT_TRUE((*items)[4].grayed) << "Maximize";
    EXPECT_FALSE((*items)[6].grayed) << "Close";
  }
}

TEST_F(QueryTest, FocusOnActivationOnlyWhenNotMinimized) {
  // Each starts at the opposite of its expected value, so a step that never ran cannot pass.
  HWND focus_active = 0, focus_minimized = 1;
  // The focus is cleared first, so finding it on the main window later can come only from the
  // activation.
  screen().Then([] { SetFocus(0); });
  screen().Activate(false);
  screen().Activate(true);
  screen().Then([&] { focus_active = GetFocus(); });
  screen().Minimize();
  screen().Then([] { SetFocus(0); });
  // A nonzero high word of lParam says the window is minimized. The message is sent directly to
  // activate it without restoring it, and the focus must stay cleared.
  screen().Then([] { SendMessage(MainWindow, WM_ACTIVATE, WA_ACTIVE, MAKELONG(0, 1)); });
  screen().Then([&] { focus_minimized = GetFocus(); });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(focus_active, MainWindow);
  EXPECT_EQ(focus_minimized, 0);
}

}  // namespace
