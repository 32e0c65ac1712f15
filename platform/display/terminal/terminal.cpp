#include "display/terminal/terminal.h"

#include <poll.h>

#include <cerrno>
#include <cstdio>

#include "display/fixed_metrics.h"
#include "display/terminal/console.h"
#include "user/input.h"
#include "user/msgbox.h"
#include "user/window.h"

namespace w16 {
namespace {

// Standard output's buffer, set once: given, so the C library does not look
// at the descriptor (fstat, isatty) to size one. Lines go out as they end,
// as on a terminal; every caption and box is flushed anyway.
char g_stdout_buffer[BUFSIZ];

}  // namespace

TerminalDisplay::TerminalDisplay() {
  static bool buffered = std::setvbuf(stdout, g_stdout_buffer, _IOLBF, sizeof g_stdout_buffer) == 0;
  (void)buffered;
}

TerminalDisplay::~TerminalDisplay() = default;

TEXTMETRIC TerminalDisplay::FontMetrics(int font) { return FixedFontMetrics(font); }
int TerminalDisplay::TextWidth(int font, const char*, int count) { return FixedTextWidth(font, count); }
int TerminalDisplay::SystemMetric(int index) { return FixedSystemMetric(index); }

void TerminalDisplay::Changed(HWND hwnd, Aspect aspect) {
  if (aspect == Aspect::Created && !main_) {
    Window* w = TheWindows().Get(hwnd);
    if (w && !(w->style & WS_CHILD) && (w->style & WS_CAPTION) == WS_CAPTION) main_ = hwnd;
  }
  if (aspect == Aspect::Destroyed && hwnd == main_) main_ = 0;
  if (aspect == Aspect::Caption && hwnd == main_) {
    Window* w = TheWindows().Get(hwnd);
    if (w && w->title != last_caption_) {
      last_caption_ = w->title;
      ConsoleLine(w->title, ConsoleKind());
    }
  }
}

void TerminalDisplay::BoxOpened(BoxModel& box) {
  // Nobody can answer a box here: it takes Cancel where it has one, else its
  // default button.
  int answer = box.FallbackAnswer();
  ConsoleLine(box.title + ": " + OneLine(box.text) + " [" + ButtonText(answer) + "]", BoxKind(box.style));
  AnswerBox(box, answer);
}

void TerminalDisplay::Help(HWND, const std::string& path, UINT) {
  std::printf("Help: %s\n", path.c_str());
  std::fflush(stdout);
}


}  // namespace w16
