// The display on the screen, through FLTK. It renders the platform's model
// and turns a person's input into the messages of input.h.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "display/display.h"
#include "display/fltk/waiter.h"

class Fl_Window;

namespace w16::fltk {

class FrameWindow;
class MessageBoxWindow;

class FltkDisplay final : public Display {
 public:
  FltkDisplay();
  ~FltkDisplay() override;

  const char* Name() const override { return "fltk"; }
  TEXTMETRIC FontMetrics(int stock_font) override;
  int TextWidth(int stock_font, const char* text, int count) override;
  int SystemMetric(int index) override;

  void Changed(HWND hwnd, Aspect aspect) override;
  void BoxOpened(BoxModel& box) override;
  void BoxClosed(BoxModel& box) override;
  void Beep(UINT type) override;
  void Wait(std::vector<pollfd>& fds, int timeout_ms) override;

 private:
  struct OpenBox {
    std::unique_ptr<MessageBoxWindow> window;
    Fl_Window* grab = nullptr;  // the popup's grab, given up while the box is up
  };

  FrameWindow* Frame(HWND hwnd);
  void Created(HWND hwnd);
  void Destroyed(HWND hwnd);
  void EndTracking();

  Waiter waiter_;
  std::map<int, TEXTMETRIC> metrics_;
  std::map<HWND, std::unique_ptr<FrameWindow>> frames_;
  // Windows destroyed while a popup of theirs was being tracked: the popup's
  // loop still runs inside them.
  std::vector<std::unique_ptr<FrameWindow>> graveyard_;
  std::map<BoxModel*, OpenBox> boxes_;
};

}  // namespace w16::fltk
