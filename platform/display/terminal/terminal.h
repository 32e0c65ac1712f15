// The terminal display: what runs when no X display can be opened. It prints
// each caption change of the main window and each message box as a line
// (console.h says where each goes), answers boxes that nobody can answer,
// and turns SIGINT and SIGTERM into the system menu's Close.
#pragma once

#include <signal.h>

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
  // SIGINT and SIGTERM stay blocked but while the display waits, so that
  // they arrive in its wait and nowhere else; the mask to restore.
  sigset_t old_mask_;
  struct sigaction old_int_ {}, old_term_ {};
};

}  // namespace w16
