// The display on the screen, through FLTK. It renders the platform's model
// and turns a person's input into the messages of input.h.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/fltk/waiter.h"

class Fl_Window;

namespace w16::fltk {

class DialogWindow;
class FrameWindow;
class HelpViewer;
class MessageBoxWindow;

class FltkDisplay final : public Display {
 public:
  FltkDisplay();
  ~FltkDisplay() override;

  const char* Name() const override { return "fltk"; }
  TEXTMETRIC FontMetrics(int stock_font) override;
  int TextWidth(int stock_font, const char* text, int count) override;
  int SystemMetric(int index) override;
  int DialogFont(const char* face, int points) override;
  void SelectionOffered(Selection which, const std::string& text) override;

  void Changed(HWND hwnd, Aspect aspect) override;
  void BoxOpened(BoxModel& box) override;
  void BoxClosed(BoxModel& box) override;
  void Beep(UINT type) override;
  void Help(HWND hwnd, const std::string& path, UINT command) override;
  void Wait(std::vector<pollfd>& fds, int timeout_ms) override;

 private:
  struct OpenBox {
    std::unique_ptr<MessageBoxWindow> window;
  };

  FrameWindow* Frame(HWND hwnd);
  DialogWindow* Dialog(HWND hwnd);
  // The dialog that holds the control, or null.
  DialogWindow* DialogOf(HWND control);
  void Created(HWND hwnd);
  void Destroyed(HWND hwnd);
  void ShowDialog(DialogWindow& dialog);
  void DialogChanged(HWND hwnd, Aspect aspect);
  // Where a window of the model lies on the screen, for placing what opens
  // over it; false when it is not on the screen.
  bool ScreenCorner(HWND hwnd, int* x, int* y, bool client);

  Waiter waiter_;
  std::map<int, TEXTMETRIC> metrics_;
  std::map<HWND, std::unique_ptr<FrameWindow>> frames_;
  std::map<BoxModel*, OpenBox> boxes_;
  std::map<HWND, std::unique_ptr<DialogWindow>> dialogs_;
  std::unique_ptr<HelpViewer> help_;
};

}  // namespace w16::fltk
