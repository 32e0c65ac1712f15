// The headless display: no screen, a scripted person. Actions queued by a
// test or read from a script file are taken whenever the program waits; what
// a person would see is recorded for the test and the transcript.
#include "display/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>

#include "clock/clock.h"
#include "display/fixed_metrics.h"
#include "display/headless/script.h"
#include "user/clipboard.h"
#include "user/controls.h"
#include "user/edit.h"
#include "user/input.h"
#include "user/internal.h"
#include "user/menu.h"
#include "user/menu_tracking.h"
#include "user/msgbox.h"
#include "user/window.h"
#include "w16headless.h"
#include "w16test.h"

namespace w16 {

HCURSOR CurrentCursor16();
bool CursorIsWait(HCURSOR c);

namespace {

struct Action {
  enum Kind { Do, Answer, Wait, Until } kind = Do;
  std::function<void()> fn;
  std::function<bool()> until;
  int button = 0;
  uint64_t ms = 0;
  bool started = false;
  uint64_t target = 0;
  std::string what;
};

const char* IconName(UINT style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return "stop";
    case MB_ICONQUESTION: return "question";
    case MB_ICONEXCLAMATION: return "exclamation";
    case MB_ICONASTERISK: return "information";
    default: return "none";
  }
}

}  // namespace

class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay() {
    if (const char* t = std::getenv("CLOCKWELL_TRANSCRIPT")) transcript_file_.open(t, std::ios::out | std::ios::trunc);
    // The script is read once the display is installed, at the first wait.
    if (const char* s = std::getenv("CLOCKWELL_SCRIPT")) script_path_ = s;
  }

  const char* Name() const override { return "headless"; }
  TEXTMETRIC FontMetrics(int font) override { return FixedFontMetrics(font); }
  int TextWidth(int font, const char*, int count) override { return FixedTextWidth(font, count); }
  int SystemMetric(int index) override { return FixedSystemMetric(index); }

  void Changed(HWND hwnd, Aspect aspect) override {
    if (aspect == Aspect::Created) {
      Window* w = TheWindows().Get(hwnd);
      if (w && !main_ && !(w->style & WS_CHILD) && (w->style & WS_CAPTION) == WS_CAPTION) main_ = hwnd;
    }
    if (aspect == Aspect::Destroyed && hwnd == main_) {
      Note("window closed");
      main_ = 0;
    }
    if (aspect == Aspect::MenuMode && hwnd == main_) {
      std::string seen = MenuModeText();
      if (seen != menu_mode_) Note("menu: " + seen);
      menu_mode_ = seen;
    }
    if (aspect == Aspect::Caption && hwnd == main_) {
      Window* w = TheWindows().Get(hwnd);
      if (w && (captions_.empty() || captions_.back() != w->title)) {
        captions_.push_back(w->title);
        Note("caption: " + w->title);
      }
    }
  }

  // What a person sees of menu mode: the selected title, and the open
  // popup's highlighted item after a '>'.
  static std::string MenuModeText() {
    const MenuTrack& t = TrackedMenu();
    if (!t.hwnd) return "none";
    auto text_of = [](HMENU menu, int pos) {
      Menu* m = GetMenuModel(menu);
      if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return std::string("?");
      return m->items[static_cast<size_t>(pos)].text;
    };
    std::string s = t.system ? "system menu" : text_of(GetMenu(t.hwnd), t.bar);
    if (t.open) s += " > " + (t.item >= 0 ? text_of(TrackedPopup(), t.item) : std::string());
    return s;
  }

  void BoxOpened(BoxModel& box) override {
    w16test::BoxRecord r;
    r.owner = box.owner;
    r.title = box.title;
    r.text = box.text;
    r.style = box.style;
    r.buttons = box.buttons;
    r.default_button = box.default_button;
    r.beep = last_beep_;
    last_beep_ = 0xFFFF;
    boxes_.push_back(r);
    open_.push_back({&box, boxes_.size() - 1});
    std::string buttons;
    for (int b : box.buttons) buttons += std::string(buttons.empty() ? "" : ",") + ButtonText(b);
    Note("box: [" + box.title + "] " + OneLine(box.text) + " {" + buttons + "} icon=" + IconName(box.style) +
         " default=" + ButtonText(box.default_button));
  }

  void BoxClosed(BoxModel& box) override {
    for (auto it = open_.begin(); it != open_.end(); ++it) {
      if (it->first != &box) continue;
      boxes_[it->second].answer = box.answer;
      open_.erase(it);
      break;
    }
    Note(std::string("box answered: ") + ButtonText(box.answer) + (box.owner_destroyed ? " (owner closed)" : ""));
  }

  void Beep(UINT type) override {
    beeps_.push_back(type);
    last_beep_ = type;
    char buf[32];
    std::snprintf(buf, sizeof buf, "beep: 0x%04X", type);
    Note(buf);
  }

  void SelectionOffered(Selection which, const std::string& text) override {
    Note(std::string(which == Selection::Clipboard ? "clipboard: " : "primary: ") + text);
  }

  void Help(HWND, const std::string& path, UINT command) override {
    Note("help: " + path + " command " + std::to_string(command));
  }

  bool Scripted() const override { return true; }

  bool Idle(int64_t next_timer_ms, bool held) override {
    if (!script_path_.empty()) {
      std::string path;
      path.swap(script_path_);
      LoadScript(path.c_str());
      return true;
    }
    if (!actions_.empty()) return TakeAction(next_timer_ms, held);
    if (held || next_timer_ms >= 0) return false;  // the program goes on by itself
    // The script is over and nothing will happen by itself: a person would
    // close the program. If that does not end it either, it is stuck.
    if (!open_.empty()) {
      Note("script ended with a box open");
      AnswerBox(*open_.back().first, open_.back().first->FallbackAnswer());
      return true;
    }
    if (main_ && end_closes_ < 1) {
      ++end_closes_;
      Note("script ended: closing");
      input::CloseButton(main_);
      return true;
    }
    if (main_) {
      Stalled();
      return true;
    }
    return false;
  }

  void Stalled() override {
    if (stuck_) return;
    stuck_ = true;
    Note("stuck: the program waits for something that does not come");
    PostQuitMessage(0);
  }

  // ---- the test's side ----------------------------------------------------
  void Queue(Action a) { actions_.push_back(std::move(a)); }
  HWND Main() const { return main_; }
  const std::vector<std::string>& Captions() const { return captions_; }
  const std::vector<w16test::BoxRecord>& Boxes() const { return boxes_; }
  bool BoxOpen() const { return !open_.empty(); }
  const std::vector<UINT>& Beeps() const { return beeps_; }
  const std::vector<std::string>& Transcript() const { return transcript_; }
  bool Stuck() const { return stuck_; }

  void Clear() {
    actions_.clear();
    captions_.clear();
    menu_mode_ = "none";
    boxes_.clear();
    open_.clear();
    beeps_.clear();
    transcript_.clear();
    main_ = 0;
    last_beep_ = 0xFFFF;
    end_closes_ = 0;
    stuck_ = false;
  }

  // What was seen so far, forgotten; what is on the screen and still to do
  // stays. A box still open keeps its record, which its answer fills in.
  void ForgetRecords() {
    captions_.clear();
    if (open_.empty()) boxes_.clear();
    beeps_.clear();
    transcript_.clear();
  }

  void Note(const std::string& line) {
    transcript_.push_back(line);
    if (transcript_file_) transcript_file_ << line << '\n' << std::flush;
  }

 private:
  bool TakeAction(int64_t next_timer_ms, bool held) {
    Action& a = actions_.front();
    if (a.kind == Action::Answer) {
      if (open_.empty()) {
        // The box comes when the program gets there: let it go on. With
        // nothing left to happen, the box never comes.
        if (held || next_timer_ms >= 0) return false;
        Note("no box to answer with " + std::string(ButtonText(a.button)));
        actions_.pop_front();
        return true;
      }
      BoxModel* box = open_.back().first;
      Action done = std::move(a);
      actions_.pop_front();
      if (!AnswerBox(*box, done.button)) Note(std::string("the box has no button ") + ButtonText(done.button));
      return true;
    }
    if (a.kind == Action::Until) {
      if (a.until()) {
        actions_.pop_front();
        return true;
      }
      if (held || next_timer_ms >= 0) return false;
      // Nothing will change by itself any more.
      Note("waited for something that did not happen");
      actions_.pop_front();
      return true;
    }
    if (a.kind == Action::Wait) {
      SimulatedClock* sim = TheSimulatedClock();
      if (!sim) {
        actions_.pop_front();
        return true;
      }
      if (!a.started) {
        a.started = true;
        a.target = sim->MonotonicMs() + a.ms;
      }
      uint64_t now = sim->MonotonicMs();
      if (now >= a.target) {
        actions_.pop_front();
        return true;
      }
      if (held) return false;
      if (next_timer_ms >= 0 && now + static_cast<uint64_t>(next_timer_ms) <= a.target) return false;
      sim->AdvanceTo(a.target);
      actions_.pop_front();
      return true;
    }
    Action done = std::move(a);
    actions_.pop_front();
    if (!done.what.empty()) Note("user: " + done.what);
    if (done.fn) done.fn();
    return true;
  }

  void LoadScript(const char* path) {
    std::ifstream in(path);
    if (!in) {
      Note(std::string("script: cannot read ") + path);
      return;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      std::string error;
      if (!ParseScriptLine(line, &error)) Note("script line " + std::to_string(n) + ": " + error);
    }
  }

  bool ParseScriptLine(const std::string& line, std::string* error);

  std::string script_path_;
  std::deque<Action> actions_;
  std::vector<std::string> captions_;
  std::string menu_mode_ = "none";
  std::vector<w16test::BoxRecord> boxes_;
  std::vector<std::pair<BoxModel*, size_t>> open_;
  std::vector<UINT> beeps_;
  std::vector<std::string> transcript_;
  std::ofstream transcript_file_;
  HWND main_ = 0;
  UINT last_beep_ = 0xFFFF;
  int end_closes_ = 0;
  bool stuck_ = false;
};

namespace {

HeadlessDisplay* Current() { return dynamic_cast<HeadlessDisplay*>(&TheDisplay()); }

HeadlessDisplay& Need() {
  if (!Current()) InstallDisplay(std::make_unique<HeadlessDisplay>());
  OnPlatformReset([] {
    if (auto* h = Current()) h->Clear();
  });
  return *Current();
}

Action Do(std::string what, std::function<void()> fn) {
  Action a;
  a.what = std::move(what);
  a.fn = std::move(fn);
  return a;
}

HWND MainOr(HWND hwnd) { return hwnd ? hwnd : (Current() ? Current()->Main() : 0); }

}  // namespace

std::unique_ptr<Display> MakeHeadlessDisplay() { return std::make_unique<HeadlessDisplay>(); }

// Script lines: the same actions as the test API, one a line.
bool HeadlessDisplay::ParseScriptLine(const std::string& line, std::string* error) {
  ScriptCommand c;
  if (!ParseScript(line, &c, error)) return false;
  w16test::Screen& s = w16test::Headless();
  switch (c.verb) {
    case ScriptVerb::None: break;
    case ScriptVerb::Menu: s.Menu(static_cast<UINT>(c.a)); break;
    case ScriptVerb::SystemMenu: s.SystemMenu(static_cast<UINT>(c.a)); break;
    case ScriptVerb::Key:
      s.KeyWith(static_cast<UINT>(c.a), (c.alt ? w16test::Screen::kAlt : 0u) |
                                            (c.shift ? w16test::Screen::kShift : 0u) |
                                            (c.ctrl ? w16test::Screen::kCtrl : 0u));
      break;
    case ScriptVerb::Click:
      if (c.has_b) s.ClickAt(c.a, c.b);
      else s.Click(c.a);
      break;
    case ScriptVerb::Hold: s.Hold(static_cast<UINT>(c.a), c.b); break;
    case ScriptVerb::Release: s.Release(static_cast<UINT>(c.a)); break;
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

}  // namespace w16

namespace w16test {

using w16::Do;
using w16::MainOr;
using w16::Need;

void Screen::Menu(UINT id) {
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

void Screen::Key(UINT vk, bool alt, bool shift) { KeyWith(vk, (alt ? kAlt : 0u) | (shift ? kShift : 0u)); }

static HWND KeyTarget() { return GetFocus() ? GetFocus() : MainOr(0); }

static std::string ModsText(unsigned mods) {
  return std::string(mods & Screen::kAlt ? "alt " : "") + (mods & Screen::kShift ? "shift " : "") +
         (mods & Screen::kCtrl ? "ctrl " : "");
}

void Screen::KeyWith(UINT vk, unsigned mods) {
  Need().Queue(Do("key " + ModsText(mods) + std::to_string(vk), [vk, mods] {
    // Down and up, each to the focus of its moment.
    w16::input::PressKey(KeyTarget(), vk, mods);
  }));
  Need().Queue(Do("", [vk, mods] { w16::input::ReleaseKey(KeyTarget(), vk, mods); }));
}

void Screen::Hold(UINT vk, int repeats) {
  Need().Queue(Do("hold " + std::to_string(vk) + " " + std::to_string(repeats), [vk, repeats] {
    for (int i = 0; i <= repeats; ++i) w16::input::PressKey(KeyTarget(), vk, 0);
  }));
}

void Screen::Release(UINT vk) {
  Need().Queue(Do("release " + std::to_string(vk), [vk] { w16::input::ReleaseKey(KeyTarget(), vk, 0); }));
}

// A control of the open dialog, or a note that there is none.
static HWND ControlOrNote(int control_id) {
  HWND control = GetDlgItem(w16::OpenDialog(), control_id);
  if (!control) Need().Note("no control " + std::to_string(control_id));
  return control;
}

static int MiddleY(HWND control) {
  w16::Window* w = w16::TheWindows().Get(control);
  return w ? w->h / 2 : 0;
}

void Screen::ClickAt(int control_id, int x, unsigned mods, int clicks) {
  Need().Queue(Do("click " + std::to_string(control_id) + " at " + std::to_string(x), [=] {
    HWND c = ControlOrNote(control_id);
    if (!c) return;
    w16::input::ButtonDown(c, x, MiddleY(c), mods, 1);
    w16::input::ButtonUp(c, x, MiddleY(c));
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
  Need().Queue(Do(std::string(primary ? "primary " : "clipboard ") + text, [primary, text] {
    w16::input::SelectionFromScreen(primary ? w16::Selection::Primary : w16::Selection::Clipboard, text);
  }));
}

std::string Screen::SelectionText(bool primary) const {
  return w16::SelectionText(primary ? w16::Selection::Primary : w16::Selection::Clipboard);
}

void Screen::Click(int control_id) {
  Need().Queue(Do("click " + std::to_string(control_id), [control_id] {
    HWND control = GetDlgItem(w16::OpenDialog(), control_id);
    if (!control) Need().Note("no control " + std::to_string(control_id));
    else w16::input::Click(control);
  }));
}

void Screen::Type(const std::string& text) {
  Need().Queue(Do("type " + text, [text] {
    w16::input::TypeText(KeyTarget(), text);
  }));
}

void Screen::Scroll(int code, int pos) {
  Need().Queue(Do("scroll " + std::to_string(code) + " " + std::to_string(pos),
                  [code, pos] { w16::input::Scroll(MainOr(0), code, pos); }));
}

void Screen::Answer(int button) {
  w16::Action a;
  a.kind = w16::Action::Answer;
  a.button = button;
  Need().Queue(std::move(a));
}

void Screen::Close() {
  Need().Queue(Do("close", [] { w16::input::CloseButton(MainOr(0)); }));
}

void Screen::Wait(uint64_t ms) {
  w16::Action a;
  a.kind = w16::Action::Wait;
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

void Screen::Then(std::function<void()> check) { Need().Queue(Do("", std::move(check))); }

void Screen::Until(std::function<bool()> done) {
  w16::Action a;
  a.kind = w16::Action::Until;
  a.until = std::move(done);
  Need().Queue(std::move(a));
}

void Screen::ForgetRecords() { Need().ForgetRecords(); }

void Screen::Dump() {
  Need().Queue(Do("", [this] {
    auto rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (!rows[i].empty()) Need().Note("row " + std::to_string(i) + ": " + rows[i]);
  }));
}

HWND Screen::Main() const { return Need().Main(); }

std::string Screen::Caption(HWND hwnd) const {
  w16::Window* w = w16::TheWindows().Get(MainOr(hwnd));
  return w ? w->title : std::string();
}

std::vector<std::string> Screen::Captions() const { return Need().Captions(); }

std::vector<std::string> Screen::Rows(HWND hwnd) const {
  std::vector<std::string> rows;
  w16::Window* w = w16::TheWindows().Get(MainOr(hwnd));
  if (!w) return rows;
  int lh = w16::FixedFontMetrics(ANSI_VAR_FONT).tmHeight;
  std::map<int, std::vector<const w16::TextRun*>> by_row;
  for (const auto& r : w->runs) by_row[r.y / lh].push_back(&r);
  for (auto& [row, runs] : by_row) {
    if (row < 0) continue;
    std::sort(runs.begin(), runs.end(), [](auto* a, auto* b) { return a->x < b->x; });
    std::string text;
    int cw = w16::FixedFontMetrics(ANSI_VAR_FONT).tmAveCharWidth;
    for (auto* r : runs) {
      int col = r->x / cw;
      if (static_cast<int>(text.size()) < col) text.resize(static_cast<size_t>(col), ' ');
      text.resize(static_cast<size_t>(col));
      text += r->text;
    }
    if (rows.size() <= static_cast<size_t>(row)) rows.resize(static_cast<size_t>(row) + 1);
    rows[static_cast<size_t>(row)] = text;
  }
  return rows;
}

std::string Screen::Row(int row, HWND hwnd) const {
  auto rows = Rows(hwnd);
  return row >= 0 && static_cast<size_t>(row) < rows.size() ? rows[static_cast<size_t>(row)] : std::string();
}

COLORREF Screen::RowColor(int row, bool background, HWND hwnd) const {
  w16::Window* w = w16::TheWindows().Get(MainOr(hwnd));
  if (!w) return 0;
  int lh = w16::FixedFontMetrics(ANSI_VAR_FONT).tmHeight;
  for (const auto& r : w->runs)
    if (r.y / lh == row) return background ? r.bg : r.fg;
  return w->background;
}

ScrollView Screen::ScrollBar(HWND hwnd) const {
  w16::Window* w = w16::TheWindows().Get(MainOr(hwnd));
  if (!w) return {};
  return ScrollView{w->vscroll.min, w->vscroll.max, w->vscroll.pos};
}

static std::vector<MenuItemView> ViewOf(HMENU menu) {
  std::vector<MenuItemView> out;
  w16::Menu* m = w16::GetMenuModel(menu);
  if (!m) return out;
  for (auto& it : m->items) {
    MenuItemView v;
    v.text = it.text;
    v.id = it.id;
    v.separator = (it.flags & MF_SEPARATOR) != 0;
    v.grayed = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    v.checked = (it.flags & MF_CHECKED) != 0;
    v.popup = (it.flags & MF_POPUP) != 0;
    out.push_back(v);
  }
  return out;
}

std::vector<MenuItemView> Screen::MenuItems(int popup, HWND hwnd) const {
  w16::Window* w = w16::TheWindows().Get(MainOr(hwnd));
  if (!w) return {};
  if (popup < 0) return ViewOf(w->menu);
  return ViewOf(GetSubMenu(w->menu, popup));
}

std::vector<MenuItemView> Screen::SystemMenuItems(HWND hwnd) const {
  w16::Window* w = w16::TheWindows().Get(MainOr(hwnd));
  return w ? ViewOf(w->sysmenu) : std::vector<MenuItemView>{};
}

MenuModeView Screen::MenuMode() const {
  const w16::MenuTrack& t = w16::TrackedMenu();
  return MenuModeView{t.hwnd != 0, t.system, t.bar, t.open, t.item};
}

HWND Screen::Dialog() const { return w16::OpenDialog(); }

std::string Screen::DialogCaption() const {
  w16::Window* w = w16::TheWindows().Get(w16::OpenDialog());
  return w ? w->title : std::string();
}

ControlView Screen::Control(int control_id) const {
  ControlView v;
  HWND h = GetDlgItem(w16::OpenDialog(), control_id);
  w16::Window* w = w16::TheWindows().Get(h);
  if (!w) return v;
  v.exists = true;
  v.text = w->title;
  v.checked = w->check != 0;
  v.enabled = w->enabled;
  v.focused = GetFocus() == h;
  v.pushed = w->pushed;
  if (w->kind == w16::ControlKind::Edit) {
    v.sel_start = w16::EditSelectionStart(*w);
    v.sel_end = w16::EditSelectionEnd(*w);
    v.caret = w->edit.caret;
    v.first_shown = w->edit.first;
  }
  return v;
}

const std::vector<BoxRecord>& Screen::Boxes() const { return Need().Boxes(); }
bool Screen::BoxOpen() const { return Need().BoxOpen(); }
const std::vector<UINT>& Screen::Beeps() const { return Need().Beeps(); }
bool Screen::WaitCursor() const { return w16::CursorIsWait(w16::CurrentCursor16()); }

bool Screen::Minimized(HWND hwnd) const {
  w16::Window* w = w16::TheWindows().Get(MainOr(hwnd));
  return w && w->minimized;
}

HWND Screen::Focus() const { return GetFocus(); }
const std::vector<std::string>& Screen::Transcript() const { return Need().Transcript(); }
bool Screen::Stuck() const { return Need().Stuck(); }

Screen& Headless() {
  Need();
  static Screen screen;
  return screen;
}

}  // namespace w16test
