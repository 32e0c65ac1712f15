// The terminal display: what runs when no X display can be opened. It prints
// each caption change of the main window and each message box on standard
// output, answers boxes that nobody can answer, and turns SIGINT and SIGTERM
// into the system menu's Close.
#pragma once

#include <string>

#include "display/display.h"

namespace w16 {

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay();
  ~TerminalDisplay() override;

  const char* Name() const override { return "terminal"; }
  TEXTMETRIC FontMetrics(int font) override;
  int TextWidth(int font, const char* text, int count) override;
  int SystemMetric(int index) override;
  void Changed(HWND hwnd, Aspect aspect) override;
  void BoxOpened(BoxModel& box) override;
  void Help(HWND hwnd, const std::string& path, UINT command) override;
  void Wait(std::vector<pollfd>& fds, int timeout_ms) override;
  bool Drivable() const override { return false; }

 private:
  HWND main_ = 0;
  std::string last_caption_;
  int signal_pipe_[2] = {-1, -1};
};

}  // namespace w16
