// The help viewer: a window of its own showing the help file (HTML) at its
// start, as the index. A file that cannot be read is reported in the
// viewer's own window; the program hears nothing of it.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <string>

#include "w16types.h"

class Fl_Help_View;

namespace w16::fltk {

class HelpViewer : public Fl_Double_Window {
 public:
  HelpViewer();

  // Opens the file at its start and shows the window near the given place
  // (the caller's window), or hides it for HELP_QUIT.
  void Command(const std::string& path, UINT command, int near_x, int near_y);
  int handle(int event) override;

 private:
  void Load(const std::string& path);

  Fl_Help_View* view_ = nullptr;
  std::string title_;
};

// The page the viewer shows for a file it cannot open.
std::string HelpMissingPage(const std::string& path);

}  // namespace w16::fltk
