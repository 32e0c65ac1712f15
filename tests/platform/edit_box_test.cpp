// Edit boxes as a person edits them: the caret and selection by keys and
// mouse, the clipboard and the primary selection, the limits of a box that
// does not scroll, and characters outside the code page. The boxes are those
// of a settings dialog: a host name that scrolls, a correction in words, and
// two numbers that do not scroll, one and four characters wide. On the
// headless display every character is 6 pixels wide and a box's text starts
// 3 pixels in, so boundary i lies at x = 3 + 6 * i.
#include <functional>
#include <string>

#include "headless_window.h"
#include "kernel/resources.h"
#include "user/input.h"
#include "w16api.h"
#include "w16headless.h"
#include "w16res.h"

namespace {

using w16headless::Screen;

// The boxes, in their tab order.
constexpr int IDC_HOST = 20;
// Also the dialog's control ids: the cases pass them to click, and the loop uses them to read a
// box back.
constexpr int IDC_CORRECTION = 21;
constexpr int IDC_UDPRETRY = 25;
constexpr int IDC_UDPTIMEOUT = 26;

constexpr int At(int boundary) { return 3 + 6 * boundary; }
constexpr unsigned kCtrl = Screen::kCtrl;
constexpr unsigned kShift = Screen::kShift;

// What the boxes hold when the dialog opens.
struct BoxTexts {
  const char* host;
  const char* correction;
  const char* retry;
  const char* timeout;
};

// One scenario: the box contents at opening, the actions to queue, and the state expected of one
// box just before the dialog closes.
struct EditCase {
  const char* name;
  BoxTexts texts;
  int box;
  // Called before anything runs, so it only queues actions on the screen; Run() plays them later.
  std::function<void(Screen&)> act;
  std::string text;        // the box's text afterwards
  int sel_start, sel_end;  // its selection (the caret alone when equal)
  // An empty string is not the same as null here: it demands that the clipboard be empty.
  const char* clipboard;   // what the clipboard holds, null: not looked at
  const char* primary;     // the primary selection, likewise
  bool beeped;
};

// The host has 11 characters, so selecting all of it reads 0..11; the correction has two words,
// with the second at 3..5.
const BoxTexts kStored = {"old.example", "15 30", "3", "192"};

// The cases count on this order: one Tab leads from the host to the correction, two to the retry
// box, three to the timeout box. Both number boxes lack the 0x80 style bit that the other two edit
// boxes carry.
const DLGITEM16 kBoxItems[] = {
    {"edit", "", IDC_HOST, 0x50830080, 12, 20, 140, 13},
    {"edit", "", IDC_CORRECTION, 0x50810080, 12, 48, 140, 13},
    {"edit", "", IDC_UDPRETRY, 0x50810000, 12, 76, 8, 13},
    {"edit", "", IDC_UDPTIMEOUT, 0x50810000, 86, 76, 22, 13},
    {"button", "Cancel", IDCANCEL, 0x50010000, 59, 125, 40, 14},
};
const DLGTEMPLATE16 kBoxDialog = {0x90C800C0, 38, 20, 163, 145, "Boxes", 8, "Helv",
                                  kBoxItems, static_cast<int>(sizeof kBoxItems / sizeof kBoxItems[0])};
// The name must match the one OpenBoxes passes to DialogBox.
const RESOURCE16 kResources[] = {{RT16_DIALOG, "BOXES", &kBoxDialog, 1}};

// Carries the texts to BoxesProc, which is a plain function and can capture nothing. It must be
// set before DialogBox, since WM_INITDIALOG arrives during that call.
BoxTexts g_texts;

BOOL BoxesProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    SetDlgItemText(dlg, IDC_HOST, g_texts.host);
    SetDlgItemText(dlg, IDC_CORRECTION, g_texts.correction);
    SetDlgItemText(dlg, IDC_UDPRETRY, g_texts.retry);
    SetDlgItemText(dlg, IDC_UDPTIMEOUT, g_texts.timeout);
    // TRUE leaves the focus to the dialog's default, the first box, whose whole text is then
    // selected. Many cases start from that selection.
    return TRUE;
  }
  // The Escape queued at the end of each test arrives here as IDCANCEL; without this branch the
  // dialog would stay open and Run() would not finish.
  if (msg == WM_COMMAND && wParam == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

// The dialog of the boxes over the main window.
class EditBoxTest : public headless_window::MainWindowTest {
 protected:
  void SetUp() override { Restart(); }
  void TearDown() override {
    w16::InstallResources(nullptr, 0);
    MainWindowTest::TearDown();
  }

  // Hides the base's method of the same name and adds the dialog resource after the base has
  // restarted. SetUp and the case loop both use it, so each case finds the template installed.
  void Restart() {
    MainWindowTest::Restart();
    w16::InstallResources(kResources, 1);
  }

  // Opens the dialog with these texts when the actions come to it.
  void OpenBoxes(const BoxTexts& texts) {
    // The texts are captured by value because the action runs after OpenBoxes has returned, when a
    // temporary passed by the caller is gone.
    screen().Then([this, texts] {
      g_texts = texts;
      DialogBox(0, "BOXES", main_, BoxesProc);
    });
  }
};

TEST_F(EditBoxTest, KeysMouseAndClipboard) {
  const EditCase cases[] = {
      {"a click places the caret", kStored, IDC_HOST,
       [](Screen& s) {
         // x = 23 is 2 pixels past boundary 3 and 4 short of boundary 4, so the caret goes to 3.
         // The click also drops the opening selection, which the X would otherwise replace.
         s.ClickAt(IDC_HOST, At(3) + 2);
         s.Type("X");
       },
       "oldX.example", 4, 4, nullptr, nullptr, false},
      {"shift and a click extend the selection", kStored, IDC_HOST,
       [](Screen& s) {
         s.ClickAt(IDC_HOST, At(0));
         s.ClickAt(IDC_HOST, At(3), kShift);
       },
       "old.example", 0, 3, nullptr, "old", false},
      {"a drag selects and offers the primary selection", kStored, IDC_HOST,
       [](Screen& s) { s.Drag(IDC_HOST, At(4), At(11)); }, "old.example", 4, 11, nullptr, "example", false},
      {"a release away from the press selects, with no move between", kStored, IDC_HOST,
       [](Screen& s) {
         // Calls the input layer directly so that no mouse move comes between; the release alone
         // has to extend the selection from 4 to 11.
         s.Then([&s] {
           HWND box = GetDlgItem(s.Dialog(), IDC_HOST);
           w16::input::ButtonDown(box, At(4), 6, 0);
           w16::input::ButtonUp(box, At(11), 6);
         });
       },
       "old.example", 4, 11, nullptr, "example", false},
      {"a double click selects a word", kStored, IDC_CORRECTION,
       [](Screen& s) {
         s.Key(VK_TAB);
         // Boundary 4 is inside "30", so the word 3..5 is selected and the typed "45" replaces it.
         s.ClickAt(IDC_CORRECTION, At(4), 0, 2);
         s.Type("45");
       },
       "15 45", 5, 5, nullptr, nullptr, false},
      {"the first focus selects without offering it", kStored, IDC_HOST, [](Screen&) {}, "old.example", 0, 11, "",
       "", false},
      {"shift and arrows select, ctrl+c copies", kStored, IDC_HOST,
       [](Screen& s) {
         s.Key(VK_HOME);
         for (int i = 0; i < 3; ++i) s.KeyWith(VK_RIGHT, kShift);
         s.KeyWith('C', kCtrl);
       },
       "old.example", 0, 3, "old", "old", false},
      {"ctrl+ins copies too", kStored, IDC_HOST, [](Screen& s) { s.KeyWith(VK_INSERT, kCtrl); }, "old.example", 0,
       11, "old.example", nullptr, false},
      {"a left arrow ends the selection at its start", kStored, IDC_HOST,
       [](Screen& s) {
         // With 0..11 selected, Left only collapses the selection to 0; Delete then removes just
         // the "o".
         s.Key(VK_LEFT);
         s.Key(VK_DELETE);
       },
       "ld.example", 0, 0, nullptr, nullptr, false},
      {"ctrl+x cuts", kStored, IDC_HOST, [](Screen& s) { s.KeyWith('X', kCtrl); }, "", 0, 0, "old.example", nullptr,
       false},
      {"shift+del cuts and shift+ins pastes it back twice", kStored, IDC_HOST,
       [](Screen& s) {
         s.KeyWith(VK_DELETE, kShift);
         // The first paste leaves the caret at 11 with nothing selected, so the second adds to it
         // and ends at 22.
         s.KeyWith(VK_INSERT, kShift);
         s.KeyWith(VK_INSERT, kShift);
       },
       "old.exampleold.example", 22, 22, "old.example", nullptr, false},
      {"ctrl+v replaces the selection, up to a line break", kStored, IDC_HOST,
       [](Screen& s) {
         s.OtherProgramCopies(false, "pasted.example\nsecond line");
         s.KeyWith('V', kCtrl);
       },
       "pasted.example", 14, 14, nullptr, nullptr, false},
      {"a middle click pastes the primary selection at the pointer", kStored, IDC_HOST,
       [](Screen& s) {
         // The flag picks the selection, as in SelectionText: true is the primary one, false the
         // clipboard.
         s.OtherProgramCopies(true, "ZZ");
         s.MiddleClick(IDC_HOST, At(3));
       },
       "oldZZ.example", 5, 5, nullptr, nullptr, false},
      {"a paste into a box that does not scroll stops at its width", kStored, IDC_UDPTIMEOUT,
       [](Screen& s) {
         for (int i = 0; i < 3; ++i) s.Key(VK_TAB);
         s.OtherProgramCopies(false, "123456");
         s.KeyWith('V', kCtrl);
       },
       "1234", 4, 4, nullptr, nullptr, true},
      {"typing into a full box beeps and keeps what fits", kStored, IDC_UDPTIMEOUT,
       [](Screen& s) {
         for (int i = 0; i < 3; ++i) s.Key(VK_TAB);
         s.Type("98765");
       },
       "9876", 4, 4, nullptr, nullptr, true},
      {"the retry box takes one digit", kStored, IDC_UDPRETRY,
       [](Screen& s) {
         s.Key(VK_TAB);
         s.Key(VK_TAB);
         s.Type("12");
       },
       "1", 1, 1, nullptr, nullptr, true},
      {"latin-1 typed is kept in the code page", kStored, IDC_HOST, [](Screen& s) { s.Type("h\xC3\xA9llo\xE2\x82\xAC"); },
       "h\xE9llo\x80", 6, 6, nullptr, nullptr, false},
      {"a character outside the code page is refused with a beep", kStored, IDC_HOST,
       [](Screen& s) { s.Type("a\xE4\xB8\xAD" "b"); }, "ab", 2, 2, nullptr, nullptr, true},
      {"a paste outside the code page is refused whole", kStored, IDC_HOST,
       [](Screen& s) {
         // Unlike typing, which drops only the character it can't hold, the paste changes nothing:
         // even the selection stays 0..11.
         s.OtherProgramCopies(false, "x\xE4\xB8\xADy");
         s.KeyWith('V', kCtrl);
       },
       "old.example", 0, 11, nullptr, nullptr, true},
      {"ctrl+z undoes a run of typing at once", kStored, IDC_HOST,
       [](Screen& s) {
         s.Key(VK_END);
         s.Type(".net");
         s.KeyWith('Z', kCtrl);
       },
       "old.example", 11, 11, nullptr, nullptr, false},
      {"a second undo undoes the undo", kStored, IDC_HOST,
       [](Screen& s) {
         s.Type("new");
         s.KeyWith('Z', kCtrl);
         // The second undo comes by another key than Ctrl+Z and brings back "new", which the first
         // had taken away.
         s.Key(VK_BACK, true);
       },
       "new", 3, 3, nullptr, nullptr, false},
      {"undo goes back over a caret move only one change", kStored, IDC_HOST,
       [](Screen& s) {
         s.Key(VK_END);
         s.Type("ab");
         // Moving the caret ends the run of typing, so the undo removes "c" and leaves "ab".
         s.Key(VK_HOME);
         s.Type("c");
         s.KeyWith('Z', kCtrl);
       },
       "old.exampleab", 0, 0, nullptr, nullptr, false},
      {"ctrl and arrows move by words", kStored, IDC_CORRECTION,
       [](Screen& s) {
         s.Key(VK_TAB);
         s.Key(VK_HOME);
         s.KeyWith(VK_RIGHT, kCtrl);
         s.KeyWith(VK_RIGHT, kCtrl | kShift);
       },
       "15 30", 3, 5, nullptr, nullptr, false},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    OpenBoxes(c.texts);
    c.act(screen());
    w16headless::ControlView seen;
    std::string clipboard, primary;
    // The box must be read while the dialog is still open, so this is queued after the case's
    // actions and before the Escape.
    screen().Then([&] {
      seen = screen().Control(c.box);
      clipboard = screen().SelectionText(false);
      primary = screen().SelectionText(true);
    });
    screen().Key(VK_ESCAPE);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(seen.text, c.text);
    EXPECT_EQ(seen.sel_start, c.sel_start);
    EXPECT_EQ(seen.sel_end, c.sel_end);
    if (c.clipboard) {
      EXPECT_EQ(clipboard, c.clipboard);
    }
    if (c.primary) {
      EXPECT_EQ(primary, c.primary);
    }
    bool beeped = false;
    // Only beeps of type 0 count; other types are ignored.
    for (UINT b : screen().Beeps()) beeped = beeped || b == 0;
    EXPECT_EQ(beeped, c.beeped);
  }
}

TEST_F(EditBoxTest, ALongTextScrollsToKeepTheCaretInView) {
  OpenBoxes({"", "", "3", "192"});
  // The host box shows 33 characters, one pixel kept for the caret.
  screen().Type(std::string(40, 'a'));
  // 40 characters with the caret at the end, less the 33 that fit, leaves 7 hidden on the left.
  screen().Then([&] { EXPECT_EQ(screen().Control(IDC_HOST).first_shown, 7); });
  screen().Key(VK_HOME);
  screen().Then([&] { EXPECT_EQ(screen().Control(IDC_HOST).first_shown, 0); });
  screen().Key(VK_END);
  // A drag past the left edge scrolls back a character at a time.
  screen().Drag(IDC_HOST, At(5), 0);
  // After End the first character shown is 7 again, so the press at boundary 5 anchors at 12. The
  // drag to x = 0 scrolls one character back, to 6, and selects 6..12.
  screen().Then([&] {
    EXPECT_EQ(screen().Control(IDC_HOST).first_shown, 6);
    EXPECT_EQ(screen().Control(IDC_HOST).sel_start, 6);
    EXPECT_EQ(screen().Control(IDC_HOST).sel_end, 12);
  });
  // Deleting lets the text scroll back in from the left.
  for (int i = 0; i < 8; ++i) screen().Key(VK_BACK);
  // The first Backspace deletes the 6 selected characters, leaving 34 with the caret at 6. Six
  // more delete what is before it, leaving 28, and the eighth finds nothing to delete.
  screen().Then([&] {
    EXPECT_EQ(screen().Control(IDC_HOST).text, std::string(28, 'a'));
    EXPECT_EQ(screen().Control(IDC_HOST).first_shown, 0);
  });
  screen().Key(VK_ESCAPE);
  // The expectations queued above are checked during this call, not where they are written.
  EXPECT_EQ(Run(), 0);
}

}  // namespace
