// The headless display's screen: a person at a screen who acts when the
// program waits (queued by a test, or read from a script file), and sees
// what a person would see.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "w16types.h"

namespace w16headless {

struct BoxRecord {
  HWND owner = 0;
  std::string title;
  std::string text;
  UINT style = 0;
  std::vector<int> buttons;
  int default_button = 0;
  int answer = 0;
  UINT beep = 0xFFFF;  // the beep that came just before the box, 0xFFFF for none
};

struct MenuItemView {
  std::string text;
  UINT id = 0;
  bool separator = false;
  bool grayed = false;
  bool checked = false;
  bool popup = false;
};

struct ControlView {
  bool exists = false;
  std::string text;
  bool checked = false;
  bool enabled = false;
  bool focused = false;
  bool pushed = false;  // a button held down by Space
  // An edit box's selection [sel_start, sel_end) and its caret.
  int sel_start = 0, sel_end = 0, caret = 0;
  int first_shown = 0;  // the first character a box that scrolls shows
  std::string Selected() const {
    return text.substr(static_cast<size_t>(sel_start), static_cast<size_t>(sel_end - sel_start));
  }
};

struct ScrollView {
  int min = 0, max = 0, pos = 0;
};

// Menu mode: which title is selected, whether its popup is down and which
// of its items is highlighted (-1: none).
struct MenuModeView {
  bool active = false;
  bool system = false;
  int title = 0;
  bool open = false;
  int item = -1;
};

class Screen {
 public:
  // ---- acting: queued, taken in order whenever the program waits ----------
  void Menu(UINT id);          // opens the item's popup and chooses the item
  void OpenMenu(int pos);      // drops a popup down without choosing
  void SystemMenu(UINT sc);
  // A key pressed and let go, to the focus.
  void Key(UINT vk, bool alt = false, bool shift = false);
  enum Mod : unsigned { kAlt = 1, kShift = 2, kCtrl = 4 };
  void KeyWith(UINT vk, unsigned mods);
  // A key held down: it goes down and auto-repeats `repeats` times, until
  // Release lets it go.
  void Hold(UINT vk, int repeats);
  void Release(UINT vk);
  void Click(int control_id);  // a control of the open dialog
  // The left button pressed and let go at x (the control's own pixels, in
  // the middle of its height); `clicks` 2 is a double click.
  void ClickAt(int control_id, int x, unsigned mods = 0, int clicks = 1);
  void Drag(int control_id, int from_x, int to_x);
  void MiddleClick(int control_id, int x);
  // Another program puts UTF-8 text on the clipboard or selects it.
  void OtherProgramCopies(bool primary, const std::string& text);
  void Type(const std::string& text);
  void Scroll(int code, int pos = 0);
  void Answer(int button);     // waits for a box, then presses the button
  void Close();                // the close button of the main window
  void Wait(uint64_t ms);      // lets time pass on the simulated clock
  void Activate(bool active);
  void Resize(int client_width, int client_height);
  void Minimize();
  void Restore();
  void MouseMove(int x, int y);
  void Then(std::function<void()> check);
  // Waits, letting the program go on, until `done` holds.
  void Until(std::function<bool()> done);
  void Dump();                 // writes the client rows into the transcript
  // Forgets the captions, boxes, beeps and transcript seen so far, at once:
  // a long run keeps its memory flat with it.
  void ForgetRecords();

  // ---- seeing ---------------------------------------------------------------
  HWND Main() const;  // the first top-level window with a caption
  std::string Caption(HWND hwnd = 0) const;
  std::vector<std::string> Captions() const;  // every caption the main window showed
  std::vector<std::string> Rows(HWND hwnd = 0) const;  // client text by row
  std::string Row(int row, HWND hwnd = 0) const;
  ScrollView ScrollBar(HWND hwnd = 0) const;
  std::vector<MenuItemView> MenuItems(int popup, HWND hwnd = 0) const;
  std::vector<MenuItemView> SystemMenuItems(HWND hwnd = 0) const;
  MenuModeView MenuMode() const;
  // The open dialog (0: none), its caption and its controls.
  HWND Dialog() const;
  std::string DialogCaption() const;
  ControlView Control(int control_id) const;
  // What the clipboard or the primary selection holds now.
  std::string SelectionText(bool primary) const;
  const std::vector<BoxRecord>& Boxes() const;
  bool BoxOpen() const;
  const std::vector<UINT>& Beeps() const;
  bool WaitCursor() const;
  bool Minimized(HWND hwnd = 0) const;
  HWND Focus() const;
  const std::vector<std::string>& Transcript() const;
  // Set when the script ran out while the program could not go on by
  // itself: the display then closed the program.
  bool Stuck() const;
  COLORREF RowColor(int row, bool background, HWND hwnd = 0) const;
};

// Installs the headless display (once per process; ResetPlatform clears
// its records and actions) and returns its screen.
Screen& Headless();

}  // namespace w16headless
