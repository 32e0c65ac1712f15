#include "display/terminal/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "display/headless/headless.h"
#include "user/input.h"
#include "user/msgbox.h"
#include "user/window.h"

namespace w16 {
namespace {

int g_signal_fd = -1;

void OnSignal(int) {
  if (g_signal_fd >= 0) {
    char c = 1;
    ssize_t r = write(g_signal_fd, &c, 1);
    (void)r;
  }
}

}  // namespace

TerminalDisplay::TerminalDisplay() {
  if (pipe2(signal_pipe_, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_signal_fd = signal_pipe_[1];
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
  }
}

TerminalDisplay::~TerminalDisplay() {
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  g_signal_fd = -1;
  for (int fd : signal_pipe_)
    if (fd >= 0) close(fd);
}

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
      std::printf("%s\n", w->title.c_str());
      std::fflush(stdout);
    }
  }
}

void TerminalDisplay::BoxOpened(BoxModel& box) {
  // Nobody can answer a box here: it takes Cancel where it has one, else its
  // default button.
  int answer = box.FallbackAnswer();
  std::printf("%s: %s [%s]\n", box.title.c_str(), OneLine(box.text).c_str(), ButtonText(answer));
  std::fflush(stdout);
  AnswerBox(box, answer);
}

void TerminalDisplay::Help(HWND, const std::string& path, UINT) {
  std::printf("Help: %s\n", path.c_str());
  std::fflush(stdout);
}

void TerminalDisplay::Wait(std::vector<pollfd>& fds, int timeout_ms) {
  fds.push_back(pollfd{signal_pipe_[0], POLLIN, 0});
  int r = poll(fds.data(), fds.size(), timeout_ms);
  bool signalled = r > 0 && fds.back().revents;
  fds.pop_back();
  if (signalled) {
    char buf[16];
    while (read(signal_pipe_[0], buf, sizeof buf) > 0) {
    }
    if (main_) input::CloseButton(main_);
  }
}

}  // namespace w16
