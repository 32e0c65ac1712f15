// Start-up: every way WinMain can fail shows its box and exits with 0; the
// ways that pass reach the message loop with the main window up.
#include "case_name.h"
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "harness.h"
#include "log/log.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "w16ctl3d.h"
#include "w16test.h"

namespace {

using harness::ProgramTest;
using w16test::Op;

// One way to start. A row with a null box_text is judged by its window alone, and its style, owner
// and beep are not looked at.
struct StartupCase {
  const char* name;
  // Called before Run(), so the failure or version is in place when WinMain begins.
  void (*arrange)();
  const char* box_text;  // nullptr: the program starts and runs its loop
  UINT box_style;
  bool owned;            // the box is owned by the main window
  UINT beep;             // 0xFFFF: no beep
  bool window_stays = false;  // the main window goes with the task, not before
};

// CTL3D versions have the major number in the high byte: 0x0263 is 2.99. Winsock versions have it
// in the low byte: 0x0201 is 1.2 and 0x0900 is 0.9, although 0x0900 is the larger number than
// 0x0101. In FailNext a last argument of 1 lets one call pass and fails the second, which tells
// the frame's class or window from the network window's.
const StartupCase kStartupCases[] = {
    {"ctl3d_1x", [] { w16test::SetCtl3dVersion(0x01FF); }, "Version 2.0.0 or later of CTL3D.DLL needed!",
     MB_OK | MB_ICONEXCLAMATION, false, 0xFFFF},
    {"ctl3d_2_0", [] { w16test::SetCtl3dVersion(0x0200); }, nullptr, 0, false, 0},
    {"ctl3d_2_99", [] { w16test::SetCtl3dVersion(0x0263); }, nullptr, 0, false, 0},
    // The network window's class is registered first, and its failure shows
    // only as a network window that cannot be created.
    {"frame_class_fails", [] { w16test::FailNext(Op::RegisterClass, 1, 0, 1); },
     "Error occurred during initialization!", MB_OK | MB_ICONHAND, false, 0xFFFF},
    {"net_class_fails", [] { w16test::FailNext(Op::RegisterClass, 1); }, "Error occurred during initialization!",
     MB_OK | MB_ICONHAND, true, 0xFFFF, true},
    {"main_window_not_created", [] { w16test::FailNext(Op::CreateWindow, 1); },
     "Error occurred during initialization!", MB_OK | MB_ICONHAND, false, 0xFFFF},
    {"net_window_not_created", [] { w16test::FailNext(Op::CreateWindow, 1, 0, 1); },
     "Error occurred during initialization!", MB_OK | MB_ICONHAND, true, 0xFFFF, true},
    {"wsastartup_fails", [] { w16test::FailNext(Op::WSAStartup, 1, 10091); },
     "WSASYSNOTREADY: Network SubSystem is unavailable", MB_OK | MB_ICONHAND, true, MB_ICONHAND},
    {"winsock_1_0", [] { w16test::SetWinsockVersion(0x0001); }, "Windows Sockets version 1.1 needed!",
     MB_OK | MB_ICONHAND, true, MB_ICONHAND},
    {"winsock_0_9", [] { w16test::SetWinsockVersion(0x0900); }, "Windows Sockets version 1.1 needed!",
     MB_OK | MB_ICONHAND, true, MB_ICONHAND},
    {"winsock_1_1", [] { w16test::SetWinsockVersion(0x0101); }, nullptr, 0, false, 0},
    {"winsock_1_2", [] { w16test::SetWinsockVersion(0x0201); }, nullptr, 0, false, 0},
    {"winsock_2_0", [] { w16test::SetWinsockVersion(0x0002); }, nullptr, 0, false, 0},
};

class StartupTest : public ProgramTest, public ::testing::WithParamInterface<StartupCase> {};
PRINT_CASE_AS_NAME(StartupCase)

TEST_P(StartupTest, ShowsItsBoxOrRuns) {
  const StartupCase& c = GetParam();
  c.arrange();
  bool saw_window = false;
  // The window can be looked at only in rows that reach the message loop, so the step is queued
  // for those alone.
  if (!c.box_text) {
    screen().Then([&] {
      saw_window = IsWindowVisible(MainWindow) && screen().Caption() == "Clockwell";
    });
  }
  EXPECT_EQ(Run(), 0);
  const auto& boxes = screen().Boxes();
  if (!c.box_text) {
    EXPECT_TRUE(saw_window);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(screen().Stuck());
    EXPECT_EQ(w16test::Ctl3dRegistrations(), 0) << "Ctl3dUnregister on the way out";
    return;
  }
  // Exactly one box: a failed start must not go on to a second error. The ASSERT also guards the
  // indexing below.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Clockwell");
  EXPECT_EQ(boxes[0].text, c.box_text);
  EXPECT_EQ(boxes[0].style, c.box_style);
  EXPECT_EQ(boxes[0].beep, c.beep);
  if (c.owned) {
    // Checked on its own because two null handles would compare equal and pass for an owned box.
    EXPECT_NE(boxes[0].owner, 0);
    EXPECT_EQ(boxes[0].owner, MainWindow);
  } else if (std::strcmp(c.name, "main_window_not_created") != 0) {
    EXPECT_EQ(boxes[0].owner, 0);
  }
  EXPECT_EQ(w16test::Ctl3dRegistrations(), 0) << "every way out unregisters";
  // MainWindow keeps its handle value after the window is destroyed, so IsWindow tells whether the
  // window outlived WinMain. It does when the network window cannot be made, and it is gone after
  // the Winsock failures.
  EXPECT_EQ(IsWindow(MainWindow) != FALSE, c.window_stays);
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, StartupTest, ::testing::ValuesIn(kStartupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A null host or correction is not compared; the over-long rows use this and have their lengths
// checked after the loop.
struct ParseCase {
  const char* name;
  const char* line;
  bool result;
  const char* host;
  const char* correction;
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST_F(ProgramTest, ParseCommandLineTable) {
  // These strings are named locals because the table stores their c_str() pointers, which must
  // stay valid throughout the loop.
  std::string long_line = "host " + Repeat('7', 130);
  std::string long_host = Repeat('h', 70) + " 12";
  std::string long_correction = "h " + Repeat('9', 50);
  // 120 letters and a blank make 121 characters, so the scan of 127 takes in six more, "123456".
  std::string cut_at_127 = Repeat('a', 120) + " 1234567890";
  const ParseCase cases[] = {
      {"empty", "", false, "keep", "keep"},
      {"blanks", "    ", false, "", ""},
      {"one", "time.example", true, "time.example", ""},
      {"two", "time.example -30", true, "time.example", "-30"},
      {"three", "a b c d", true, "a", "b"},
      {"tabs", "\tx\t 5 ", true, "x", "5"},
      {"longer_than_127", long_line.c_str(), true, "host", nullptr},
      {"long_host_cut_to_64", long_host.c_str(), true, nullptr, "12"},
      {"long_correction_cut_to_40", long_correction.c_str(), true, "h", nullptr},
      {"scan_stops_at_127", cut_at_127.c_str(), true, nullptr, "123456"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both fields are filled anew for each row. An empty line leaves them alone, while a line of
    // blanks clears them; both return false. A lone host clears the correction, so an old one
    // cannot carry over.
    lstrcpy(AppSettings.HostName, "keep");
    lstrcpy(AppSettings.CorrectionText, "keep");
    EXPECT_EQ(ParseCommandLine(c.line) != FALSE, c.result);
    if (c.host) {
      EXPECT_STREQ(AppSettings.HostName, c.host);
    }
    if (c.correction) {
      EXPECT_STREQ(AppSettings.CorrectionText, c.correction);
    }
  }
  // The over-long cases, by length: nothing overflows its field.
  ParseCommandLine(long_host.c_str());
  // 64 characters and the NUL need 65 bytes in HostName. The Setup dialog stops at 63, so the two
  // ways in have different limits.
  EXPECT_EQ(std::strlen(AppSettings.HostName), 64u);
  ParseCommandLine(long_correction.c_str());
  EXPECT_EQ(std::strlen(AppSettings.CorrectionText), 40u);
  ParseCommandLine(long_line.c_str());
  // "host " takes 5 of the 127 characters scanned. That leaves 122 sevens, of which 40 are kept.
  EXPECT_EQ(std::strlen(AppSettings.CorrectionText), 40u) << "127 characters scanned, then cut to the field";
}

TEST_F(ProgramTest, TitleBoundAndWindowSize) {
  std::string fits = Repeat('x', 115);  // "Clockwell - " is 12: 127 in all
  std::string too_long = Repeat('x', 116);
  // Runs as a step because the caption and the measurements need the live main window.
  screen().Then([&] {
    SetFrameTitle(nullptr);
    EXPECT_EQ(screen().Caption(), "Clockwell");
    SetFrameTitle("host");
    EXPECT_EQ(screen().Caption(), "Clockwell - host");
    SetFrameTitle(fits.c_str());
    EXPECT_EQ(screen().Caption(), "Clockwell - " + fits);
    // 116 characters would make 128 in all. The host is then left out whole rather than cut, and
    // the bare prefix remains.
    SetFrameTitle(too_long.c_str());
    EXPECT_EQ(screen().Caption(), "Clockwell - ");

    // 80 average characters by 10 rows, plus caption, menu and scroll bar.
    RECT r;
    GetWindowRect(MainWindow, &r);
    TEXTMETRIC tm = {};
    HDC dc = GetDC(MainWindow);
    // The font must be selected before the metrics are read, or they would describe the device
    // context's default font and the sizes below would not match.
    SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    GetTextMetrics(dc, &tm);
    ReleaseDC(MainWindow, dc);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXVSCROLL) + 80 * tm.tmAveCharWidth);
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYCAPTION) + 10 * (tm.tmHeight + tm.tmExternalLeading) +
                                    GetSystemMetrics(SM_CYMENU));
    RECT c;
    GetClientRect(MainWindow, &c);
    // The client area starts at 0, so its bottom is its height: exactly ten log lines, with no
    // partly shown row.
    EXPECT_EQ(c.bottom, 10 * LogView.lineHeight);
  });
  EXPECT_EQ(Run(), 0);
}

// The menu resource as the program's documentation gives it, item by item.
struct MenuRow {
  const char* text;  // null: a separator
  UINT id;
};

// The ids are written as plain numbers, so renumbering a menu command fails here.
const struct {
  const char* popup;
  std::vector<MenuRow> items;
} kMenuBar[] = {
    {"H&ost", {{"&Open", 1}, {"&Setup...", 2}, {nullptr, 0}, {"E&xit", 3}}},
    {"&Help", {{"&Index", 4}, {nullptr, 0}, {"&About...", 5}}},
};

TEST_F(ProgramTest, MenuBarFromTheResource) {
  std::vector<w16headless::MenuItemView> bar;
  std::vector<std::vector<w16headless::MenuItemView>> popups;
  screen().Then([&] {
    // -1 asks for the menu bar itself; an index from 0 asks for that popup's items.
    bar = screen().MenuItems(-1);
    for (int i = 0; i < static_cast<int>(bar.size()); ++i) popups.push_back(screen().MenuItems(i));
  });
  EXPECT_EQ(Run(), 0);
  // The counts are asserted before the loops, since each loop indexes the table and the menu side
  // by side.
  ASSERT_EQ(bar.size(), std::size(kMenuBar));
  for (size_t p = 0; p < bar.size(); ++p) {
    SCOPED_TRACE(kMenuBar[p].popup);
    EXPECT_EQ(bar[p].text, kMenuBar[p].popup);
    EXPECT_TRUE(bar[p].popup);
    const auto& want = kMenuBar[p].items;
    ASSERT_EQ(popups[p].size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      const auto& got = popups[p][i];
      EXPECT_EQ(got.separator, want[i].text == nullptr);
      EXPECT_FALSE(got.popup);
      // A separator has no text or id to compare, and its null text must not reach the string
      // comparison.
      if (!want[i].text) continue;
      EXPECT_EQ(got.text, want[i].text);
      EXPECT_EQ(got.id, want[i].id);
      EXPECT_FALSE(got.grayed);
      EXPECT_FALSE(got.checked);
    }
  }
}

// A host on the command line selects this mode. The test writes no settings, yet the clock update
// is on and the host comes from the argument.
TEST_F(ProgramTest, CommandLineModeStartsMinimizedAndInactive) {
  screen().Then([&] {
    EXPECT_TRUE(screen().Minimized());
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(CommandLineMode, 1);
    EXPECT_EQ(AppSettings.UpdateSysTime, 1);
    EXPECT_STREQ(AppSettings.HostName, "127.0.0.1");
  });
  screen().Close();
  // Here the exit code reports the outcome: ending before a time arrives gives 1, where a close in
  // normal use gives 0.
  EXPECT_EQ(Run("127.0.0.1"), 1) << "closed before the time came";
}

}  // namespace
