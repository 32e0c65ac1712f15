// The headless display's parts, shared by its files: the display and its
// queue of actions (headless.cpp), the acting side of the screen and the
// script's dispatch (acting.cpp), and the readers of what is seen
// (seeing.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "display/display.h"
#include "display/fixed_metrics.h"
#include "w16headless.h"

namespace w16::headless {

// One thing the person at the screen does: a step (Do), answering the next
// box, letting time pass, or waiting until a condition holds.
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

class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay() {
    if (const char* t = std::getenv("CLOCKWELL_TRANSCRIPT")) transcript_file_ = std::fopen(t, "w");
    // The script is read once the display is installed, at the first wait.
    if (const char* s = std::getenv("CLOCKWELL_SCRIPT")) script_path_ = s;
  }
  ~HeadlessDisplay() override {
    if (transcript_file_) std::fclose(transcript_file_);
  }
  HeadlessDisplay(const HeadlessDisplay&) = delete;
  HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;

  const char* Name() const override { return "headless"; }
  TEXTMETRIC FontMetrics(int font) override { return FixedFontMetrics(font); }
  int TextWidth(int font, const char*, int count) override { return FixedTextWidth(font, count); }
  int SystemMetric(int index) override { return FixedSystemMetric(index); }

  void Changed(HWND hwnd, Aspect aspect) override;

  // What a person sees of menu mode: the selected title, and the open
  // popup's highlighted item after a '>'.
  static std::string MenuModeText();
  void BoxOpened(BoxModel& box) override;
  void BoxClosed(BoxModel& box) override;
  void Beep(UINT type) override;
  void SelectionOffered(Selection which, const std::string& text) override;
  void Help(HWND, const std::string& path, UINT command) override;

  bool Scripted() const override { return true; }

  bool Idle(int64_t next_timer_ms, bool held) override;
  void Stalled() override;

  // ---- the screen's side: actions queued, records read ---------------------
  void Queue(Action a) { actions_.push_back(std::move(a)); }
  HWND Main() const { return main_; }
  const std::vector<std::string>& Captions() const { return captions_; }
  const std::vector<w16headless::BoxRecord>& Boxes() const { return boxes_; }
  bool BoxOpen() const { return !open_.empty(); }
  const std::vector<UINT>& Beeps() const { return beeps_; }
  const std::vector<std::string>& Transcript() const { return transcript_; }
  bool Stuck() const { return stuck_; }

  void Clear();

  // What was seen so far, forgotten; what is on the screen and still to do
  // stays. A box still open keeps its record, which its answer fills in.
  void ForgetRecords();
  void Note(const std::string& line);

 private:
  bool TakeAction(int64_t next_timer_ms, bool held);
  void LoadScript(const char* path);
  bool ParseScriptLine(const std::string& line, std::string* error);
  std::string script_path_;
  std::deque<Action> actions_;
  std::vector<std::string> captions_;
  std::string menu_mode_ = "none";
  std::vector<w16headless::BoxRecord> boxes_;
  std::vector<std::pair<BoxModel*, size_t>> open_;
  std::vector<UINT> beeps_;
  std::vector<std::string> transcript_;
  std::FILE* transcript_file_ = nullptr;
  HWND main_ = 0;
  UINT last_beep_ = 0xFFFF;
  int end_closes_ = 0;
  bool stuck_ = false;
};


// The installed headless display, or null.
HeadlessDisplay* Current();
// The headless display, installed first if another display is.
HeadlessDisplay& Need();
// An action that notes `what` (unless empty) and calls `fn`.
Action Do(std::string what, std::function<void()> fn);
// The window given, else the main window.
HWND MainOr(HWND hwnd);

}  // namespace w16::headless
