// The help viewer: a window of its own showing the help file (HTML) at its
// start, as the index, with a row of buttons above it: Contents goes back to
// the start, Back to where the page was before the last link was followed.
// Esc and the close button put it away. A file that cannot be read is
// reported in the viewer's own window; the program hears nothing of it.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <string>
#include <vector>

#include "w16types.h"

class Fl_Help_View;

namespace w16::fltk {

class PushButton;

class HelpViewer : public Fl_Double_Window {
 public:
  HelpViewer();

  // Opens the file at its start and shows the window near the given place
  // (the caller's window), or hides it for HELP_QUIT.
  void Command(const std::string& path, UINT command, int near_x, int near_y);
  int handle(int event) override;

 private:
  void Load(const std::string& path);
  // Where the page was before each link followed, the latest last.
  void Followed(int from_top);
  void Contents();
  void Back();
  void SyncButtons();
  static void ContentsCb(Fl_Widget*, void* self);
  static void BackCb(Fl_Widget*, void* self);
  static void MovedCb(Fl_Widget*, void* self);

  Fl_Help_View* view_ = nullptr;
  PushButton* contents_ = nullptr;
  PushButton* back_ = nullptr;
  std::vector<int> history_;
  int pressed_at_ = -1;  // the page's top when the text was pressed; -1: no press
  std::string title_;

};

// The page the viewer shows for a file it cannot open.
std::string HelpMissingPage(const std::string& path);

}  // namespace w16::fltk
