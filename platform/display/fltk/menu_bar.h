// The window's menu bar, built from the menu model. Before a popup drops
// down the program gets WM_INITMENUPOPUP so it can set its items first; a
// choice becomes the command. While a popup is open the toolkit's own loop
// runs and holds pointers into the item array, so rebuilds wait for it.
#pragma once

#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>

#include <vector>

#include "display/fltk/menu_layout.h"
#include "w16types.h"

namespace w16::fltk {

class Waiter;

class MenuBar : public Fl_Menu_Bar {
 public:
  MenuBar(Waiter& waiter, HWND hwnd, int x, int y, int w, int h);

  // The model changed.
  void Rebuild();
  bool Tracking() const { return tracking_; }
  int handle(int event) override;

 private:
  void Build();
  // The bar position of the popup under the pointer, or -1.
  int PopupAt(int x) const;
  // The bar position of the popup whose mnemonic the key is, or -1.
  int PopupOfShortcut() const;
  void PreparePopups(int first);
  int Track(int event);
  static void Picked(Fl_Widget* w, void* id);
  // Sees every event while a popup is tracked, for the letters typed.
  static int Dispatch(int event, Fl_Window* window);
  static MenuBar* tracked_;  // the bar whose popup is open

  Waiter& waiter_;
  HWND hwnd_;
  bool tracking_ = false;
  bool stale_ = false;
  std::vector<MenuRow> rows_;          // the labels the items point at
  std::vector<Fl_Menu_Item> items_;    // the array the toolkit uses
  std::vector<int> bar_pos_;           // bar position of each top-level item
};

}  // namespace w16::fltk
