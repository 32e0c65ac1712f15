// The display driver interface. The platform's model of windows, menus,
// controls, drawn text and boxes is the truth; a display renders it and
// turns a person's input into messages through the calls in input.h.
#pragma once

#include <poll.h>

#include <memory>
#include <string>
#include <vector>

#include "user/clipboard.h"
#include "w16api.h"

namespace w16 {

struct BoxModel;

enum class Aspect {
  Created,
  Destroyed,
  Shown,      // visibility or minimized state
  Caption,
  Menu,       // the menu bar or one of its popups changed
  MenuMode,   // the selected title, the open popup or its highlighted item
  Scroll,     // scroll bar range or position
  Client,     // what is drawn in the client area
  Geometry,
  Enabled,
  Focus,
  Cursor,
  Control,    // a dialog control's text, check or state
};

class Display {
 public:
  virtual ~Display() = default;
  virtual const char* Name() const = 0;

  // Metrics of the stock fonts (ANSI_VAR_FONT, and the dialog font) and
  // the widths of text drawn in them.
  virtual TEXTMETRIC FontMetrics(int stock_font) = 0;
  virtual int TextWidth(int stock_font, const char* text, int count) = 0;
  virtual int SystemMetric(int index) = 0;
  // The font a dialog template names, as this display draws it: an id for
  // FontMetrics and TextWidth, from which the dialog units are measured.
  virtual int DialogFont(const char* face, int points) {
    (void)face, (void)points;
    return SYSTEM_FONT;
  }
  // The program put text on the clipboard or selected it: the display
  // offers it to the screen's other programs.
  virtual void SelectionOffered(Selection, const std::string&) {}

  // The model changed; the display re-renders when it suits it.
  virtual void Changed(HWND, Aspect) {}

  // A message box opened or closed (the nested loop runs meanwhile).
  virtual void BoxOpened(BoxModel&) {}
  virtual void BoxClosed(BoxModel&) {}
  virtual void Beep(UINT) {}
  virtual void Help(HWND, const std::string& path, UINT command) { (void)path, (void)command; }

  // Blocks until a descriptor in `fds` is ready, input arrived, or
  // `timeout_ms` (negative: no limit) passed. Fills revents.
  virtual void Wait(std::vector<pollfd>& fds, int timeout_ms);

  // The loop has nothing to do. A scripted display takes its next action;
  // returns true when it did something. `next_timer_ms` is the time to the
  // next timer (-1: none); `held` says work runs elsewhere (a lookup).
  virtual bool Idle(int64_t next_timer_ms, bool held) {
    (void)next_timer_ms, (void)held;
    return false;
  }
  // Under a scripted display, nothing happened for a long real time while
  // nothing could move time on.
  virtual void Stalled() {}
  // Whether a scripted display still has actions to take.
  virtual bool Scripted() const { return false; }
  // Whether anyone, a person or a script, can use a window shown here.
  virtual bool Drivable() const { return true; }
};

Display& TheDisplay();
void InstallDisplay(std::unique_ptr<Display> display);
// Picks a display from CLOCKWELL_DISPLAY (fltk, terminal, headless) or, when
// unset, FLTK where an X display opens and the terminal otherwise.
std::unique_ptr<Display> ChooseDisplay();
// Whether the FLTK display module is installed beside the executable (it
// comes in a package of its own, FltkModulePackage()).
bool FltkModuleInstalled();
const char* FltkModulePackage();

}  // namespace w16
