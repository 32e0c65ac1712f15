// The Setup dialog, the About box and the help path.
#include <string>
#include <vector>

#include "harness.h"
#include "settings/dialogs.h"
#include "settings/settings.h"
#include "shell/history.h"
#include "shell/shell.h"
#include "w16sock.h"
#include "zotar.h"

namespace {

using harness::ProgramTest;

// Keys of the settings file in the order they stand.
std::vector<std::string> KeysInOrder(const std::string& text) {
  // Collects the text before the first '=' of each line. A line without '=', such as the [Pellaro]
  // heading, gives no key, and empty text gives an empty list.
  std::vector<std::string> keys;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    size_t eq = line.find('=');
    if (eq != std::string::npos) keys.push_back(line.substr(0, eq));
    // The last line may lack its newline. Without this break, npos + 1 would wrap to 0 and the
    // scan would start over without end.
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return keys;
}

std::string Value(const std::string& text, const std::string& key) {
  size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return "<none>";
  // Steps over the newline, the key and the '='. UseTCP has 6 characters, so the value begins 8
  // past the match.
  at += key.size() + 2;
  // If no newline follows, the count comes out huge and substr stops at the end of the text.
  return text.substr(at, text.find('\n', at) - at);
}

// The screen() calls queue steps that are carried out during Run(). Locals captured by reference
// in a step therefore hold their results after Run(), and must live until it returns.
class SetupTest : public ProgramTest {
 protected:
  // Opens Host > Setup... once the program runs.
  void OpenSetup() { screen().Menu(IDM_SETUP); }
};

TEST_F(SetupTest, OpeningFillsTheBoxesFromSettingsAndFile) {
  WriteSettings("[Pellaro]\nTimeServer=stored.host\nAddSeconds=-30\nUDPTimeout=77\nUDPRetry=4\nUseTCP=0\nUpdateSysTime=1\n");
  OpenSetup();
  screen().Then([&] {
    // An ASSERT inside a step leaves just this lambda; the Esc queued below still closes the
    // dialog.
    ASSERT_NE(screen().Dialog(), 0);
    EXPECT_EQ(screen().DialogCaption(), "Setup Clockwell");
    EXPECT_EQ(screen().Control(IDC_HOST).text, "stored.host");
    EXPECT_EQ(screen().Control(IDC_CORRECTION).text, "-30");
    EXPECT_EQ(screen().Control(IDC_UDPRETRY).text, "4");
    EXPECT_EQ(screen().Control(IDC_UDPTIMEOUT).text, "77");
    EXPECT_FALSE(screen().Control(IDC_USETCP).checked);
    EXPECT_TRUE(screen().Control(IDC_SETCLOCK).checked);
    EXPECT_TRUE(screen().Control(IDC_OPEN).enabled);
    // UseTCP=0 in the file is what enables the two UDP boxes together with their labels.
    for (int id : {IDC_UDPRETRY, IDC_UDPTIMEOUT, IDC_UDPRETRYLABEL, IDC_UDPTIMEOUTLABEL})
      EXPECT_TRUE(screen().Control(id).enabled) << id;
    EXPECT_TRUE(screen().Control(IDC_HOST).focused) << "the first tab stop";
  });
  screen().Key(VK_ESCAPE);
  EXPECT_EQ(Run(), 0);
}

TEST_F(SetupTest, EmptyHostGraysOpenAndTypingEnablesIt) {
  // With no TimeServer key the host box opens empty, which is the state that grays Open.
  WriteSettings("[Pellaro]\nUseTCP=1\n");
  OpenSetup();
  screen().Then([&] {
    EXPECT_FALSE(screen().Control(IDC_OPEN).enabled);
    for (int id : {IDC_UDPRETRY, IDC_UDPTIMEOUT, IDC_UDPRETRYLABEL, IDC_UDPTIMEOUTLABEL})
      EXPECT_FALSE(screen().Control(id).enabled) << id;
  });
  // No Tab is needed first, because the host box has the focus when the dialog opens. One
  // character enables Open, and the Backspace below empties the box again.
  screen().Type("x");
  screen().Then([&] { EXPECT_TRUE(screen().Control(IDC_OPEN).enabled); });
  screen().Key(VK_BACK);
  screen().Then([&] { EXPECT_FALSE(screen().Control(IDC_OPEN).enabled); });
  screen().Key(VK_ESCAPE);
  EXPECT_EQ(Run(), 0);
}

TEST_F(SetupTest, TogglingTcpGraysTheUdpControlsAndStoresNothing) {
  WriteSettings("[Pellaro]\nUseTCP=0\n");
  OpenSetup();
  screen().Click(IDC_USETCP);
  screen().Then([&] {
    EXPECT_TRUE(screen().Control(IDC_USETCP).checked);
    for (int id : {IDC_UDPRETRY, IDC_UDPTIMEOUT, IDC_UDPRETRYLABEL, IDC_UDPTIMEOUTLABEL})
      EXPECT_FALSE(screen().Control(id).enabled) << id;
    EXPECT_EQ(AppSettings.UseTCP, 0) << "UseTCP changes only at OK or Open";
  });
  screen().Click(IDC_USETCP);
  screen().Then([&] {
    for (int id : {IDC_UDPRETRY, IDC_UDPTIMEOUT, IDC_UDPRETRYLABEL, IDC_UDPTIMEOUTLABEL})
      EXPECT_TRUE(screen().Control(id).enabled) << id;
  });
  screen().Click(IDCANCEL);
  // Filled by a step while the program still runs. A read after Run() would also see the history
  // keys written at the close, and the exact comparison would fail.
  std::string after;
  screen().Then([&] { after = ReadSettings(); });  // before the close saves the history
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(after, "[Pellaro]\nUseTCP=0\n");
}

TEST_F(SetupTest, OkWritesTheSixKeysInOrder) {
  OpenSetup();
  screen().Type("time.example");
  screen().Key(VK_TAB);
  screen().Type("15");
  screen().Click(IDOK);
  EXPECT_EQ(Run(), 0);
  std::string text = ReadSettings();
  std::vector<std::string> six{"UseTCP", "UpdateSysTime", "TimeServer", "AddSeconds", "UDPRetry", "UDPTimeout"};
  std::vector<std::string> keys = KeysInOrder(text);
  // The saved history follows the six settings, so the list is cut to its head. The min matters
  // when fewer keys were saved: a plain resize to 6 would pad the list with empty names.
  keys.resize(std::min(keys.size(), six.size()));
  EXPECT_EQ(keys, six);
  EXPECT_EQ(Value(text, "TimeServer"), "time.example");
  EXPECT_EQ(Value(text, "AddSeconds"), "15");
  // These four were not touched in the dialog, so they show the defaults. The UDP values are
  // written even though the checked TCP box grays their controls.
  EXPECT_EQ(Value(text, "UseTCP"), "1");
  EXPECT_EQ(Value(text, "UpdateSysTime"), "0");
  EXPECT_EQ(Value(text, "UDPRetry"), "3");
  EXPECT_EQ(Value(text, "UDPTimeout"), "192");
}

// The number and the text are kept apart because they can differ: "060" is 60 in AppSettings but
// stays "060" in the file.
struct UdpCase {
  const char* typed;
  INT16 memory;
  const char* box_and_file;
};

TEST_F(SetupTest, UdpTimeoutTextAndNumber) {
  // "abc" and an empty box give no number, and 70000 is beyond the 32767 an INT16 can hold. All
  // three fall back to 192 in memory and in the file alike.
  const UdpCase cases[] = {{"abc", 192, "192"}, {"060", 60, "060"}, {"", 192, "192"}, {"70000", 192, "192"}};
  for (const UdpCase& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each pass has a Run() of its own, so the restart comes before the settings and steps of the
    // case are laid down.
    Restart();
    WriteSettings("[Pellaro]\nUseTCP=0\n");
    std::string seen_box;
    OpenSetup();
    screen().Then([&] {
      // Clear box 26 and type into it.
      SetDlgItemText(screen().Dialog(), IDC_UDPTIMEOUT, c.typed);
    });
    // The box is read, corrected and saved before the dialog goes.
    screen().Click(IDOK);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(AppSettings.UdpTimeout, c.memory);
    EXPECT_EQ(Value(ReadSettings(), "UDPTimeout"), c.box_and_file);
  }
}

// Host text of 70 characters is saved as 63 and a correction of 45 as 39; with their closing NUL
// these fill 64 and 40 bytes. The texts are set directly rather than typed, so the cut happens
// when the dialog reads its boxes.
TEST_F(SetupTest, LongTextsAreCutWhenSaved) {
  std::string host(70, 'h');
  std::string correction(45, '9');
  OpenSetup();
  screen().Then([&] {
    SetDlgItemText(screen().Dialog(), IDC_HOST, host.c_str());
    SetDlgItemText(screen().Dialog(), IDC_CORRECTION, correction.c_str());
  });
  screen().Key(VK_RETURN);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(std::string(AppSettings.HostName), host.substr(0, 63));
  EXPECT_EQ(std::string(AppSettings.CorrectionText), correction.substr(0, 39));
  EXPECT_EQ(Value(ReadSettings(), "TimeServer"), host.substr(0, 63));
}

TEST_F(SetupTest, CancelWritesNothingButKeepsWhatTheOpeningRead) {
  const std::string file = "[Pellaro]\nTimeServer=stored\nUseTCP=0\nUpdateSysTime=1\n";
  WriteSettings(file);
  // Makes memory differ from the file in all three values before the dialog opens. Otherwise the
  // checks below could not tell whether opening the dialog read the file.
  screen().Then([&] {
    lstrcpy(AppSettings.HostName, "from.history");
    AppSettings.UseTCP = 1;
    AppSettings.UpdateSysTime = 0;
  });
  OpenSetup();
  screen().Type("more");
  screen().Click(IDC_USETCP);
  screen().Click(IDCANCEL);
  std::string after;
  screen().Then([&] {
    // The file's values replaced those set in memory, and neither the typed text nor the toggled
    // box reached AppSettings. Cancel does not bring back what memory held before the opening.
    EXPECT_STREQ(AppSettings.HostName, "stored");
    EXPECT_EQ(AppSettings.UseTCP, 0);
    EXPECT_EQ(AppSettings.UpdateSysTime, 1);
    after = ReadSettings();
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(after, file);
}

TEST_F(SetupTest, EnterInEachEditBoxActsAsOkAndEscAsCancel) {
  // 0 to 3 tabs lead to the host, correction, retry and timeout boxes in turn.
  for (int tabs = 0; tabs < 4; ++tabs) {
    SCOPED_TRACE(tabs);
    Restart();
    // UseTCP=0 keeps the UDP boxes enabled; Tab passes over disabled controls, so the last two
    // passes would otherwise miss their boxes. The file also starts without UDPTimeout, so finding
    // that key later proves a save.
    WriteSettings("[Pellaro]\nUseTCP=0\n");
    OpenSetup();
    for (int i = 0; i < tabs; ++i) screen().Key(VK_TAB);
    screen().Type("7");
    screen().Key(VK_RETURN);
    screen().Then([&] { EXPECT_EQ(screen().Dialog(), 0) << "Enter closed the dialog"; });
    EXPECT_EQ(Run(), 0);
    EXPECT_NE(Value(ReadSettings(), "UDPTimeout"), "<none>") << "Enter saved as OK does";
  }
  Restart();
  WriteSettings("");
  OpenSetup();
  screen().Type("x");
  screen().Key(VK_ESCAPE);
  // Starts different from the expected empty text, so the test fails if the reading step never
  // runs.
  std::string after = "unread";
  screen().Then([&] {
    EXPECT_EQ(screen().Dialog(), 0);
    after = ReadSettings();
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(after, "");
}

// The number boxes do not scroll: each takes what its width shows, the retry
// count one digit and the timeout four, and beeps at the rest.
TEST_F(SetupTest, NumberBoxesTakeWhatTheirWidthShows) {
  WriteSettings("[Pellaro]\nUseTCP=0\n");
  OpenSetup();
  // Two tabs lead from the host box past the correction to the retry count. Tabbing into an edit
  // box selects its text, so what is typed replaces the value shown.
  screen().Key(VK_TAB);
  screen().Key(VK_TAB);
  screen().Type("12");
  screen().Key(VK_TAB);
  screen().Type("98765");
  std::string retry, timeout;
  screen().Then([&] {
    retry = screen().Control(IDC_UDPRETRY).text;
    timeout = screen().Control(IDC_UDPTIMEOUT).text;
  });
  screen().Key(VK_ESCAPE);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(retry, "1");
  EXPECT_EQ(timeout, "9876");
  int beeps = 0;
  // Counts the beeps of value 0. The "2" of "12" and the "5" of "98765" are refused, which makes
  // one beep for each box.
  for (UINT b : screen().Beeps()) beeps += b == 0;
  EXPECT_EQ(beeps, 2);
}

TEST_F(SetupTest, OpenSavesAndStartsAQueryForTheSavedHost) {
  // The service lookup fails at once, so the query ends without a network.
  w16test::FailNext(w16test::Op::GetServByName, 1, WSANO_DATA);
  OpenSetup();
  screen().Type("127.0.0.1");
  screen().Click(IDC_OPEN);
  screen().Answer(IDOK);  // the failed lookup's box
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Value(ReadSettings(), "TimeServer"), "127.0.0.1");
  // Open first saves the dialog's host and then runs the query, so the host reaches both the file
  // and the top of the history although the lookup fails.
  EXPECT_STREQ(HostHistory[0], "127.0.0.1") << "Open ran, as Host > Open does";
  ASSERT_FALSE(screen().Boxes().empty());
  EXPECT_EQ(screen().Boxes()[0].text, "Cannot locate port for time service!\nWSANO_DATA: Valid name, no data record of requested type");
  auto captions = screen().Captions();
  ASSERT_FALSE(captions.empty());
  // The last caption still names the host after the query has failed.
  EXPECT_EQ(captions.back(), "Clockwell - 127.0.0.1");
}

// The box must return 1 however it is closed, so Esc and the close command count the same as OK.
TEST_F(ProgramTest, AboutBoxClosesWithOneEveryWay) {
  struct Way {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture. That is why the last
    // one gets the dialog through Headless() inside its step.
    void (*act)(w16headless::Screen&);
  };
  const Way ways[] = {
      {"ok", [](w16headless::Screen& s) { s.Click(IDOK); }},
      {"enter", [](w16headless::Screen& s) { s.Key(VK_RETURN); }},
      {"esc", [](w16headless::Screen& s) { s.Key(VK_ESCAPE); }},
      {"alt+f4", [](w16headless::Screen& s) { s.Key(VK_F4, true); }},
      {"close", [](w16headless::Screen& s) {
         s.Then([] { SendMessage(w16headless::Headless().Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0); });
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Restart();
    // DialogBox reports its own failure as -1, so -2 can only mean that the call never returned.
    int result = -2;
    // DialogBox returns only once the box is closed. The steps queued after this one therefore run
    // while this step is still inside the call, and one of them has to close the box.
    screen().Then([&] {
      // The box's result, through the same call the About command makes.
      DLGPROC proc = MakeProcInstance(ABOUTDLGPROC, AppInstance);
      result = DialogBox(AppInstance, "AboutBox", MainWindow, proc);
      FreeProcInstance(proc);
    });
    screen().Then([&] {
      EXPECT_EQ(screen().DialogCaption(), "About Clockwell");
      EXPECT_EQ(screen().Control(IDOK).text, "OK");
      EXPECT_TRUE(screen().Control(IDOK).focused);
    });
    way.act(screen());
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(result, 1);
  }
}

TEST(HelpPath, FromTheModulePath) {
  struct Case {
    std::string module;
    std::string help;
  };
  // VESKORN.HLP has 11 characters. A directory of 247 plus the slash gives 259, which with the NUL
  // just fills 260 bytes. One character more no longer fits, and the name becomes "?" instead. The
  // other rows show that a backslash, a slash or a drive colon can end the directory part.
  const std::string deep(248, 'd');
  const std::string deeper(249, 'd');
  const Case cases[] = {
      {"C:\\APPS\\NET\\CLOCK.EXE", "C:\\APPS\\NET\\VESKORN.HLP"},
      {"D:\\CLOCK.EXE", "D:\\VESKORN.HLP"},
      {"/usr/local/bin/veskorn", "/usr/local/bin/VESKORN.HLP"},
      {"C:CLOCK.EXE", "C:VESKORN.HLP"},
      {deep.substr(0, 247) + "/x", deep.substr(0, 247) + "/VESKORN.HLP"},
      {deeper.substr(0, 248) + "/x", deeper.substr(0, 248) + "/?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module.size());
    char path[260];
    lstrcpyn(path, c.module.c_str(), sizeof path);
    // Rewrites the path in place, so the buffer has to be large enough for the longer help name
    // and not just for the module path.
    HelpPathFromModule(path, lstrlen(path));
    EXPECT_EQ(std::string(path), c.help);
  }
}

TEST_F(ProgramTest, HelpIndexOpensTheFileBesideTheExecutable) {
  screen().Menu(IDM_HELPINDEX);
  EXPECT_EQ(Run(), 0);
  // Built from the program's own HelpPath, so a match shows that this path was passed on, not that
  // it is right. The search for the file name below covers that.
  std::string expected = std::string("help: ") + HelpPath + " command 3";
  bool found = false;
  for (const auto& line : screen().Transcript()) found = found || line == expected;
  EXPECT_TRUE(found) << expected;
  EXPECT_NE(std::string(HelpPath).find("/VESKORN.HLP"), std::string::npos);
  EXPECT_TRUE(screen().Boxes().empty()) << "the program shows nothing of its own";
}

}  // namespace
