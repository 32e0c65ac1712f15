// The headless display: no screen, a scripted person. Actions queued by a
// test or read from a script file are taken whenever the program waits; what
// a person would see is recorded for the test and the transcript.
#include "display/headless/headless.h"

#include <stdio.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "clock/clock.h"
#include "display/headless/driver.h"
#include "user/input.h"
#include "user/internal.h"
#include "user/menu.h"
#include "user/menu_tracking.h"
#include "user/msgbox.h"
#include "user/window.h"
#include "w16test.h"

namespace w16::headless {
namespace {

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

void HeadlessDisplay::Changed(HWND hwnd, Aspect aspect) {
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

std::string HeadlessDisplay::MenuModeText() {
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

void HeadlessDisplay::BoxOpened(BoxModel& box) {
  w16headless::BoxRecord r;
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

void HeadlessDisplay::BoxClosed(BoxModel& box) {
  for (auto it = open_.begin(); it != open_.end(); ++it) {
    if (it->first != &box) continue;
    boxes_[it->second].answer = box.answer;
    open_.erase(it);
    break;
  }
  Note(std::string("box answered: ") + ButtonText(box.answer) + (box.owner_destroyed ? " (owner closed)" : ""));
}

void HeadlessDisplay::Beep(UINT type) {
  beeps_.push_back(type);
  last_beep_ = type;
  char buf[32];
  std::snprintf(buf, sizeof buf, "beep: 0x%04X", type);
  Note(buf);
}

void HeadlessDisplay::SelectionOffered(Selection which, const std::string& text) {
  Note(std::string(which == Selection::Clipboard ? "clipboard: " : "primary: ") + text);
}

void HeadlessDisplay::Help(HWND, const std::string& path, UINT command) {
  Note("help: " + path + " command " + std::to_string(command));
}

bool HeadlessDisplay::Idle(int64_t next_timer_ms, bool held) {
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

void HeadlessDisplay::Stalled() {
  if (stuck_) return;
  stuck_ = true;
  Note("stuck: the program waits for something that does not come");
  PostQuitMessage(0);
}

void HeadlessDisplay::Clear() {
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

void HeadlessDisplay::ForgetRecords() {
  captions_.clear();
  if (open_.empty()) boxes_.clear();
  beeps_.clear();
  transcript_.clear();
}

void HeadlessDisplay::Note(const std::string& line) {
  transcript_.push_back(line);
  if (transcript_file_) {
    std::fputs(line.c_str(), transcript_file_);
    std::fputc('\n', transcript_file_);
    std::fflush(transcript_file_);
  }
}

bool HeadlessDisplay::TakeAction(int64_t next_timer_ms, bool held) {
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

void HeadlessDisplay::LoadScript(const char* path) {
  std::FILE* in = std::fopen(path, "r");
  if (!in) {
    Note(std::string("script: cannot read ") + path);
    return;
  }
  char* buf = nullptr;
  size_t size = 0;
  int n = 0;
  for (ssize_t got; (got = ::getline(&buf, &size, in)) > 0;) {
    ++n;
    std::string line(buf, static_cast<size_t>(got));
    if (line.back() == '\n') line.pop_back();
    std::string error;
    if (!ParseScriptLine(line, &error)) Note("script line " + std::to_string(n) + ": " + error);
  }
  std::free(buf);
  std::fclose(in);
}

HeadlessDisplay* Current() { return dynamic_cast<HeadlessDisplay*>(&TheDisplay()); }

HeadlessDisplay& Need() {
  if (!Current()) InstallDisplay(std::make_unique<HeadlessDisplay>());
  static const ResetWithPlatform reset([] {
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

}  // namespace w16::headless

namespace w16 {

std::unique_ptr<Display> MakeHeadlessDisplay() { return std::make_unique<headless::HeadlessDisplay>(); }

}  // namespace w16
