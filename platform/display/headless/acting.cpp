// The acting side of the headless screen: each action queued for the
// display to take when the program waits, and the script's lines turned
// into the same actions.
#include <cstdint>
#include <string>

#include "display/headless/driver.h"
#include "display/headless/script.h"
#include "user/clipboard.h"
#include "user/controls.h"
#include "user/input.h"
#include "user/internal.h"
#include "user/window.h"
#include "w16headless.h"

namespace w16::headless {

// Script lines: the same actions as the screen's API, one a line.
bool HeadlessDisplay::ParseScriptLine(const std::string& line, std::string* error) {
  ScriptCommand c;
  // False comes only from a line that does not parse. True means the action was queued, not that
  // it worked: a missing control or menu item shows up later, as a note.
  if (!ParseScript(line, &c, error)) return false;
  w16headless::Screen& s = w16headless::Headless();
  switch (c.verb) {
    case ScriptVerb::None: break;
    case ScriptVerb::Menu: s.Menu(static_cast<UINT>(c.a)); break;
    case ScriptVerb::SystemMenu: s.SystemMenu(static_cast<UINT>(c.a)); break;
    case ScriptVerb::Key:
      s.KeyWith(static_cast<UINT>(c.a), (c.alt ? w16headless::Screen::kAlt : 0u) |
                                            (c.shift ? w16headless::Screen::kShift : 0u) |
                                            (c.ctrl ? w16headless::Screen::kCtrl : 0u));
      break;
    case ScriptVerb::Click:
      // With a second number the click goes to that x in the control; without one it goes to the
      // control as a whole.
      if (c.has_b) s.ClickAt(c.a, c.b);
      else s.Click(c.a);
      break;
    case ScriptVerb::Hold: s.Hold(static_cast<UINT>(c.a), c.b); break;
    case ScriptVerb::Release: s.Release(static_cast<UINT>(c.a)); break;
    // No modifiers, two clicks: ClickAt sends both presses within one action.
    case ScriptVerb::DoubleClick: s.ClickAt(c.a, c.b, 0, 2); break;
    case ScriptVerb::Drag: s.Drag(c.a, c.b, c.c); break;
    case ScriptVerb::MiddleClick: s.MiddleClick(c.a, c.b); break;
    case ScriptVerb::Clipboard: s.OtherProgramCopies(false, c.text); break;
    case ScriptVerb::Primary: s.OtherProgramCopies(true, c.text); break;
    case ScriptVerb::Type: s.Type(c.text); break;
    case ScriptVerb::Scroll: s.Scroll(c.a, c.b); break;
    case ScriptVerb::Answer: s.Answer(c.a); break;
    case ScriptVerb::Close: s.Close(); break;
    case ScriptVerb::Wait: s.Wait(static_cast<uint64_t>(c.a)); break;
    case ScriptVerb::Activate: s.Activate(c.a != 0); break;
    case ScriptVerb::Resize: s.Resize(c.a, c.b); break;
    case ScriptVerb::Minimize: s.Minimize(); break;
    case ScriptVerb::Restore: s.Restore(); break;
    case ScriptVerb::Dump: s.Dump(); break;
  }
  return true;
}

}  // namespace w16::headless

namespace w16headless {

using w16::headless::Do;
using w16::headless::MainOr;
using w16::headless::Need;

void Screen::Menu(UINT id) {
  // MainOr(0) is called inside the action, here and below, so the window is the one present when
  // the action is taken, not when it was queued.
  Need().Queue(Do("menu " + std::to_string(id), [id] {
    if (!w16::input::ChooseMenu(MainOr(0), id)) Need().Note("menu item " + std::to_string(id) + " not available");
  }));
}

void Screen::OpenMenu(int pos) {
  Need().Queue(Do("open menu " + std::to_string(pos), [pos] { w16::input::OpenPopup(MainOr(0), pos, false); }));
}

void Screen::SystemMenu(UINT sc) {
  Need().Queue(Do("system menu " + std::to_string(sc), [sc] {
    if (!w16::input::ChooseSystemMenu(MainOr(0), sc)) Need().Note("system menu item not available");
  }));
}

// Offers no ctrl; a caller that needs it uses KeyWith with kCtrl.
void Screen::Key(UINT vk, bool alt, bool shift) { KeyWith(vk, (alt ? kAlt : 0u) | (shift ? kShift : 0u)); }

// Asked anew at each use, because an earlier key may have moved the focus; with no focus, keys go
// to the main window.
static HWND KeyTarget() { return GetFocus() ? GetFocus() : MainOr(0); }

// Each name brings its own trailing space, so the key number can follow directly: alt and shift
// with key 65 read "alt shift 65".
static std::string ModsText(unsigned mods) {
  return std::string(mods & Screen::kAlt ? "alt " : "") + (mods & Screen::kShift ? "shift " : "") +
         (mods & Screen::kCtrl ? "ctrl " : "");
}

void Screen::KeyWith(UINT vk, unsigned mods) {
  Need().Queue(Do("key " + ModsText(mods) + std::to_string(vk), [vk, mods] {
    // Down and up, each to the focus of its moment.
    w16::input::PressKey(KeyTarget(), vk, mods);
  }));
  // An action of its own, so KeyTarget is asked again: if the press moved the focus, the release
  // goes to the window that has it now.
  Need().Queue(Do("", [vk, mods] { w16::input::ReleaseKey(KeyTarget(), vk, mods); }));
}

void Screen::Hold(UINT vk, int repeats) {
  Need().Queue(Do("hold " + std::to_string(vk) + " " + std::to_string(repeats), [vk, repeats] {
    // The first press is not counted as a repeat: repeats of 3 gives four presses, 0 gives one. No
    // release follows; the caller queues Release for that.
    for (int i = 0; i <= repeats; ++i) w16::input::PressKey(KeyTarget(), vk, 0);
  }));
}

void Screen::Release(UINT vk) {
  Need().Queue(Do("release " + std::to_string(vk), [vk] { w16::input::ReleaseKey(KeyTarget(), vk, 0); }));
}

// A control of the open dialog, or a note that there is none.
static HWND ControlOrNote(int control_id) {
  // Looks in the dialog open at the moment of the call, so it belongs inside an action, after
  // those that open the dialog.
  HWND control = GetDlgItem(w16::OpenDialog(), control_id);
  if (!control) Need().Note("no control " + std::to_string(control_id));
  return control;
}

// Half the control's height, rounded down (21 gives 10), or 0 when the handle has no window.
// Callers ask before each event rather than keep the value, since handling a press may change or
// destroy the control.
static int MiddleY(HWND control) {
  w16::Window* w = w16::TheWindows().Get(control);
  return w ? w->h / 2 : 0;
}

void Screen::ClickAt(int control_id, int x, unsigned mods, int clicks) {
  // The parameters are captured by value because the action runs after this call has returned.
  Need().Queue(Do("click " + std::to_string(control_id) + " at " + std::to_string(x), [=] {
    HWND c = ControlOrNote(control_id);
    if (!c) return;
    w16::input::ButtonDown(c, x, MiddleY(c), mods, 1);
    w16::input::ButtonUp(c, x, MiddleY(c));
    // A double click is four events: down with count 1, up, down with count 2, up. A count above 2
    // sends the same four.
    if (clicks >= 2) {
      w16::input::ButtonDown(c, x, MiddleY(c), mods, 2);
      w16::input::ButtonUp(c, x, MiddleY(c));
    }
  }));
}

void Screen::Drag(int control_id, int from_x, int to_x) {
  Need().Queue(Do("drag " + std::to_string(control_id), [=] {
    HWND c = ControlOrNote(control_id);
    if (!c) return;
    w16::input::ButtonDown(c, from_x, MiddleY(c), 0, 1);
    // One move straight to the end point, with the button still down; no positions in between are
    // reported, and from_x equal to to_x still sends a drag.
    w16::input::ButtonDrag(c, to_x, MiddleY(c));
    w16::input::ButtonUp(c, to_x, MiddleY(c));
  }));
}

void Screen::MiddleClick(int control_id, int x) {
  Need().Queue(Do("middle click " + std::to_string(control_id), [=] {
    if (HWND c = ControlOrNote(control_id)) w16::input::MiddleClick(c, x, MiddleY(c));
  }));
}

void Screen::OtherProgramCopies(bool primary, const std::string& text) {
  // The label carries the whole text, and the action holds its own copy of it, so the caller's
  // string need not live on.
  Need().Queue(Do(std::string(primary ? "primary " : "clipboard ") + text, [primary, text] {
    w16::input::SelectionFromScreen(primary ? w16::Selection::Primary : w16::Selection::Clipboard, text);
  }));
}

void Screen::Click(int control_id) {
  Need().Queue(Do("click " + std::to_string(control_id), [control_id] {
    HWND control = GetDlgItem(w16::OpenDialog(), control_id);
    // Unlike ClickAt, this hands the control over in a single call, without a position or separate
    // button events.
    if (!control) Need().Note("no control " + std::to_string(control_id));
    else w16::input::Click(control);
  }));
}

void Screen::Type(const std::string& text) {
  Need().Queue(Do("type " + text, [text] {
    // The target is looked up once for the whole text, where Hold looks it up before each press.
    w16::input::TypeText(KeyTarget(), text);
  }));
}

void Screen::Scroll(int code, int pos) {
  Need().Queue(Do("scroll " + std::to_string(code) + " " + std::to_string(pos),
                  [code, pos] { w16::input::Scroll(MainOr(0), code, pos); }));
}

void Screen::Answer(int button) {
  // Answer, Wait and Until fill in an Action by kind instead of wrapping a call with Do: they
  // carry only data, or a condition, for whoever takes the queue.
  w16::headless::Action a;
  a.kind = w16::headless::Action::Answer;
  a.button = button;
  Need().Queue(std::move(a));
}

void Screen::Close() {
  Need().Queue(Do("close", [] { w16::input::CloseButton(MainOr(0)); }));
}

void Screen::Wait(uint64_t ms) {
  w16::headless::Action a;
  a.kind = w16::headless::Action::Wait;
  a.ms = ms;
  Need().Queue(std::move(a));
}

void Screen::Activate(bool active) {
  Need().Queue(Do(active ? "activate" : "deactivate", [active] { w16::input::Activate(MainOr(0), active); }));
}

void Screen::Resize(int cw, int ch) {
  Need().Queue(Do("resize", [cw, ch] { w16::input::Resize(MainOr(0), cw, ch); }));
}

void Screen::Minimize() {
  Need().Queue(Do("minimize", [] { w16::input::Minimize(MainOr(0)); }));
}

void Screen::Restore() {
  Need().Queue(Do("restore", [] { w16::input::Restore(MainOr(0)); }));
}

void Screen::MouseMove(int x, int y) {
  Need().Queue(Do("", [x, y] { w16::input::MouseMove(MainOr(0), x, y); }));
}

// The check runs in its turn from the queue, so it can look at what the actions taken before it
// have done.
void Screen::Then(std::function<void()> check) { Need().Queue(Do("", std::move(check))); }

void Screen::Until(std::function<bool()> done) {
  w16::headless::Action a;
  a.kind = w16::headless::Action::Until;
  // The condition is moved into the action, so whatever it captures by reference must live until
  // the action is finished.
  a.until = std::move(done);
  Need().Queue(std::move(a));
}

// Takes effect at once, not through the queue: called after queueing actions, it clears the
// records before those are taken. To clear between actions, call it from Then.
void Screen::ForgetRecords() { Need().ForgetRecords(); }

void Screen::Dump() {
  Need().Queue(Do("", [this] {
    // Rows are read when the action is taken, so they show the screen of that moment; the captured
    // this must still be valid then.
    auto rows = Rows();
    // Empty rows are left out but keep their numbers: "a", "", "b" gives notes for row 0 and row
    // 2.
    for (size_t i = 0; i < rows.size(); ++i)
      if (!rows[i].empty()) Need().Note("row " + std::to_string(i) + ": " + rows[i]);
  }));
}

}  // namespace w16headless
