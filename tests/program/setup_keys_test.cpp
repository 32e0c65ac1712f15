// The Setup dialog driven from the keyboard alone, as a person does: the
// focus walks over the controls that can take it, the first focus and Tab
// select a box's text so typing replaces it, Enter presses the focused push
// button or the default one, Esc and the close button cancel, and Space
// held down presses once.
#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "settings/settings.h"
#include "shell/history.h"
#include "user/input.h"
#include "w16sock.h"
#include "zotar.h"

namespace {

using harness::ProgramTest;
using w16headless::Screen;

std::string Value(const std::string& text, const std::string& key) {
  size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return "<none>";
  at += key.size() + 2;
  return text.substr(at, text.find('\n', at) - at);
}

// The control that has the focus, by id (0: none of the dialog's).
int FocusedId(Screen& s) {
  for (int id : {IDC_HOST, IDC_CORRECTION, IDC_UDPRETRY, IDC_UDPTIMEOUT, IDC_NTP, IDC_USETCP, IDC_SETCLOCK, IDOK,
                 IDC_OPEN, IDCANCEL})
    if (s.Control(id).focused) return id;
  return 0;
}

class SetupKeysTest : public ProgramTest {};

// A list of n entries stands for n - 1 presses, because the first entry is the focus on opening.
// Each list ends on IDC_HOST again to show that the walk wraps round.
struct FocusCase {
  const char* name;
  const char* settings;
  bool back;  // Shift+Tab
  std::vector<int> focus;  // after opening, then after each key
};

TEST_F(SetupKeysTest, TabAndShiftTabVisitTheEnabledControlsInOrder) {
  const FocusCase cases[] = {
      {"tcp: the udp boxes are skipped", "[Pellaro]\nTimeServer=h\nUseTCP=1\n", false,
       {IDC_HOST, IDC_CORRECTION, IDC_NTP, IDC_USETCP, IDC_SETCLOCK, IDOK, IDC_OPEN, IDCANCEL, IDC_HOST}},
      {"udp: every box", "[Pellaro]\nTimeServer=h\nUseTCP=0\n", false,
       {IDC_HOST, IDC_CORRECTION, IDC_UDPRETRY, IDC_UDPTIMEOUT, IDC_NTP, IDC_USETCP, IDC_SETCLOCK, IDOK, IDC_OPEN,
        IDCANCEL, IDC_HOST}},
      {"ntp: the tcp box is skipped, the udp boxes are not", "[Pellaro]\nTimeServer=h\nUseTCP=1\nUseNTP=1\n", false,
       {IDC_HOST, IDC_CORRECTION, IDC_UDPRETRY, IDC_UDPTIMEOUT, IDC_NTP, IDC_SETCLOCK, IDOK, IDC_OPEN, IDCANCEL,
        IDC_HOST}},
      {"no host: open is skipped", "[Pellaro]\nUseTCP=1\n", false,
       {IDC_HOST, IDC_CORRECTION, IDC_NTP, IDC_USETCP, IDC_SETCLOCK, IDOK, IDCANCEL, IDC_HOST}},
      {"shift+tab goes back round", "[Pellaro]\nTimeServer=h\nUseTCP=1\n", true,
       {IDC_HOST, IDCANCEL, IDC_OPEN, IDOK, IDC_SETCLOCK, IDC_USETCP, IDC_NTP, IDC_CORRECTION, IDC_HOST}},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row is a program run of its own. The settings are written before Run, so the dialog
    // opens with the controls that row enables or disables.
    Restart();
    WriteSettings(c.settings);
    screen().Menu(IDM_SETUP);
    std::vector<int> seen;
    // Runs later, inside Run, in the order queued; `seen` is filled only then and must outlive the
    // call.
    screen().Then([&] { seen.push_back(FocusedId(screen())); });
    // Starts at 1 since the opening focus is already noted. A look follows each key, so the first
    // wrong stop shows in the list and not just the last one.
    for (size_t i = 1; i < c.focus.size(); ++i) {
      screen().Key(VK_TAB, false, c.back);
      screen().Then([&] { seen.push_back(FocusedId(screen())); });
    }
    // Closes the dialog, so that the program can come to its end.
    screen().Key(VK_ESCAPE);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(seen, c.focus);
  }
}

// One thing a person does in the dialog.
struct Step {
  enum Kind { Key, Type, Hold, Release, CloseButton, Check } kind;
  UINT vk = 0;
  // Holds the modifier keys for Key but the number of repeats for Hold.
  unsigned mods = 0;
  std::string text;
  std::function<void(Screen&)> check;
};

Step Press(UINT vk, unsigned mods = 0) { return {Step::Key, vk, mods, "", nullptr}; }
Step Typed(const std::string& text) { return {Step::Type, 0, 0, text, nullptr}; }
Step HoldDown(UINT vk, int repeats) { return {Step::Hold, vk, static_cast<unsigned>(repeats), "", nullptr}; }
Step LetGo(UINT vk) { return {Step::Release, vk, 0, "", nullptr}; }
Step Close() { return {Step::CloseButton, 0, 0, "", nullptr}; }
// Queues a check among the keys, so it sees the dialog as it is at that point and not after the
// last step.
Step Expect(std::function<void(Screen&)> check) { return {Step::Check, 0, 0, "", std::move(check)}; }

// The last three flags are independent: Open saves and queries, OK only saves, and a refused
// mnemonic does neither but beeps.
struct EndCase {
  const char* name;
  const char* settings;
  std::vector<Step> steps;
  const char* server;  // "TimeServer" in the file afterwards
  const char* use_tcp;
  bool saved;          // OK or Open wrote the settings
  bool query;          // a query of the saved host started
  bool beeped;
};

TEST_F(SetupKeysTest, KeysEndTheDialogAsAPersonExpects) {
  const char* stored = "[Pellaro]\nTimeServer=old.example\nAddSeconds=15\nUseTCP=1\n";
  // The number of Tabs follows from the order in the test above. With TCP on, the two UDP boxes
  // are skipped, so from the host it takes five to reach OK and six to reach Open. Shift+Tab from
  // the host goes back round to Cancel.
  const EndCase cases[] = {
      {"typing replaces the value selected on opening", stored, {Typed("new.example"), Press(VK_RETURN)},
       "new.example", "1", true, false, false},
      {"tab selects the next value for typing over", stored,
       {Press(VK_TAB), Typed("42"), Expect([](Screen& s) { EXPECT_EQ(s.Control(IDC_CORRECTION).text, "42"); }),
        Press(VK_RETURN)},
       "old.example", "1", true, false, false},
      {"enter on a focused cancel cancels", stored, {Typed("zzz"), Press(VK_TAB, Screen::kShift), Press(VK_RETURN)},
       "old.example", "1", false, false, false},
      {"enter on a focused open saves and queries", stored,
       {Typed("127.0.0.1"), Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_TAB),
        Expect([](Screen& s) { EXPECT_TRUE(s.Control(IDC_OPEN).focused); }), Press(VK_RETURN)},
       "127.0.0.1", "1", true, true, false},
      {"enter on a focused ok saves only", stored,
       {Typed("127.0.0.1"), Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_TAB),
        Press(VK_RETURN)},
       "127.0.0.1", "1", true, false, false},
      {"enter on a check box is the default button", stored,
       {Typed("a.example"), Press(VK_TAB), Press(VK_TAB), Press(VK_RETURN)}, "a.example", "1", true, false, false},
      {"alt+p with an empty host does nothing but beep", "[Pellaro]\nUseTCP=1\n",
       {Press('P', Screen::kAlt), Expect([](Screen& s) { EXPECT_NE(s.Dialog(), 0) << "the dialog stays"; }),
        Press(VK_ESCAPE)},
       "<none>", "1", false, false, true},
      {"alt+p with a host opens", stored, {Typed("127.0.0.1"), Press('P', Screen::kAlt)}, "127.0.0.1", "1", true,
       true, false},
      {"the close button cancels", stored, {Typed("zzz"), Close()}, "old.example", "1", false, false, false},
      {"cancel starts no query", stored, {Typed("127.0.0.1"), Press(VK_ESCAPE)}, "old.example", "1", false,
       false, false},
      {"space held down on a check box toggles it once, on release", stored,
       {Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), HoldDown(VK_SPACE, 5),
        Expect([](Screen& s) {
          // While Space is down the box looks pushed but keeps its old state; the repeats of a
          // held key must not toggle it again and again.
          EXPECT_TRUE(s.Control(IDC_USETCP).pushed);
          EXPECT_TRUE(s.Control(IDC_USETCP).checked) << "nothing happens while Space is down";
        }),
        LetGo(VK_SPACE),
        Expect([](Screen& s) {
          EXPECT_FALSE(s.Control(IDC_USETCP).pushed);
          EXPECT_FALSE(s.Control(IDC_USETCP).checked);
          // Turning TCP off takes effect in the open dialog at once: the UDP timeout box can be
          // used before anything is saved.
          EXPECT_TRUE(s.Control(IDC_UDPTIMEOUT).enabled);
        }),
        Press(VK_RETURN)},
       "old.example", "0", true, false, false},
      {"space held down on cancel cancels once", stored,
       {Press(VK_TAB, Screen::kShift), HoldDown(VK_SPACE, 3),
        Expect([](Screen& s) { EXPECT_NE(s.Dialog(), 0) << "a button acts when Space is let go"; }),
        LetGo(VK_SPACE)},
       "old.example", "1", false, false, false},
      {"a mnemonic without alt works off the edit boxes", stored,
       {Press(VK_TAB), Press(VK_TAB), Typed("m"), Expect([](Screen& s) {
          // Two Tabs lead to a check box, where a plain letter is not text, so "m" both moves the
          // focus and toggles the box.
          EXPECT_TRUE(s.Control(IDC_SETCLOCK).checked);
          EXPECT_TRUE(s.Control(IDC_SETCLOCK).focused);
        }),
        Press(VK_RETURN)},
       "old.example", "1", true, false, false},
      {"arrows move between the buttons", stored,
       {Press(VK_TAB, Screen::kShift), Press(VK_LEFT), Press(VK_LEFT), Press(VK_RIGHT),
        Expect([](Screen& s) { EXPECT_TRUE(s.Control(IDC_OPEN).focused); }), Press(VK_UP), Press(VK_UP),
        Expect([](Screen& s) { EXPECT_TRUE(s.Control(IDC_SETCLOCK).focused); }), Press(VK_RETURN)},
       "old.example", "1", true, false, false},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WriteSettings(c.settings);
    // A query fails at its first step, so none needs a network.
    w16test::FailNext(w16test::Op::GetServByName, 1, WSANO_DATA);
    screen().Menu(IDM_SETUP);
    // Nothing is carried out in this loop; it only turns the row into queued steps that play back
    // inside Run.
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::Key: screen().KeyWith(s.vk, s.mods); break;
        case Step::Type: screen().Type(s.text); break;
        // Turns the count stored in `mods` back into the int it was given as.
        case Step::Hold: screen().Hold(s.vk, static_cast<int>(s.mods)); break;
        case Step::Release: screen().Release(s.vk); break;
        case Step::CloseButton:
          // The dialog is looked up when the step runs, because there is no window yet while the
          // steps are being queued.
          screen().Then([this] { w16::input::CloseButton(screen().Dialog()); });
          break;
        // Keeps a reference to the step, which is sound because `cases` lives until after Run has
        // returned.
        case Step::Check: screen().Then([this, &s] { s.check(screen()); }); break;
      }
    }
    std::string file;
    // Queued behind the row's last step, so the file is read after the dialog has closed. In a row
    // with a query this comes before the box is answered, which shows that the settings are saved
    // without waiting for the query to end.
    screen().Then([&] {
      EXPECT_EQ(screen().Dialog(), 0) << "the dialog closed";
      file = ReadSettings();
    });
    if (c.query) screen().Answer(IDOK);  // the failed lookup's box
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Value(file, "TimeServer"), c.server);
    EXPECT_EQ(Value(file, "UseTCP"), c.use_tcp);
    // None of the starting files has UDPTimeout, so its presence afterwards means the settings
    // were written, even where the values tested above did not change.
    EXPECT_EQ(Value(file, "UDPTimeout") != "<none>", c.saved);
    // A box alone could have another cause, so the newest host in the history must also be the
    // saved one before it counts as a query.
    bool queried = !screen().Boxes().empty() && std::string(HostHistory[0]) == c.server;
    EXPECT_EQ(queried, c.query);
    // `queried` is also false when a box appears for a different host, so the rows without a query
    // check for boxes separately.
    if (!c.query) {
      EXPECT_TRUE(screen().Boxes().empty());
    }
    bool beeped = false;
    // Only a beep of type 0 counts; one that carries a box's icon value, such as MB_ICONHAND, is
    // left out.
    for (UINT b : screen().Beeps()) beeped = beeped || b == 0;
    EXPECT_EQ(beeped, c.beeped);
  }
}

}  // namespace
