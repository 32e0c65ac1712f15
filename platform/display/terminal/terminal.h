// The terminal display: what runs when no X display can be opened. It prints
// each caption change of the main window and each message box as a line
// (console.h says where each goes) and answers boxes that nobody can answer.
// (SIGINT, SIGTERM and SIGHUP close the main window on every display:
// core/process.h.)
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
  bool Drivable() const override { return false; }

 private:
  HWND main_ = 0;
  std::string last_caption_;
};

}  // namespace w16
