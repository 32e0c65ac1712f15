#include "display/fltk/menu_bar.h"

#include <FL/Fl.H>

#include <cctype>

#include "display/fltk/waiter.h"
#include "user/input.h"
#include "user/window.h"

namespace w16::fltk {

MenuBar* MenuBar::tracked_ = nullptr;

MenuBar::MenuBar(Waiter& waiter, HWND hwnd, int x, int y, int w, int h)
    : Fl_Menu_Bar(x, y, w, h), waiter_(waiter), hwnd_(hwnd) {
  box(FL_FLAT_BOX);
  color(FL_WHITE);
  textfont(FL_HELVETICA);
  textsize(12);
  down_box(FL_FLAT_BOX);
  selection_color(FL_DARK_BLUE);
  clear_visible_focus();
  Build();
}

void MenuBar::Rebuild() {
  if (tracking_) stale_ = true;
  else Build();
}

void MenuBar::Build() {
  const Window* win = TheWindows().Get(hwnd_);
  std::vector<MenuRow> rows = win ? LayOutMenuBar(win->menu) : std::vector<MenuRow>{};
  std::vector<Fl_Menu_Item> items;
  std::vector<int> bar_pos;
  items.reserve(rows.size() + 1);
  int depth = 0;
  for (const MenuRow& r : rows) {
    Fl_Menu_Item it{};
    if (!r.end) {
      it.text = r.label.c_str();
      it.callback_ = r.popup ? nullptr : Picked;
      it.user_data_ = reinterpret_cast<void*>(static_cast<uintptr_t>(r.id));
      int flags = 0;
      if (r.popup) flags |= FL_SUBMENU;
      if (r.inactive) flags |= FL_MENU_INACTIVE;
      if (r.checked) flags |= FL_MENU_TOGGLE | FL_MENU_VALUE;
      if (r.divider) flags |= FL_MENU_DIVIDER;
      it.flags = flags;
      it.labelsize_ = 12;
      if (depth == 0) bar_pos.push_back(r.bar_pos);
    }
    if (r.popup) ++depth;
    if (r.end) --depth;
    items.push_back(it);
  }
  items.push_back(Fl_Menu_Item{});
  // The rows own the label text (a swap keeps each string where it is);
  // the toolkit is pointed at the new array before the old one goes.
  rows_.swap(rows);
  items_.swap(items);
  bar_pos_.swap(bar_pos);
  menu(items_.data());
  redraw();
}

int MenuBar::PopupAt(int ex) const {
  // The toolkit lays the titles out from a small left margin, each as wide
  // as its label and some padding.
  const Fl_Menu_Item* m = menu();
  int right = x() + 3;
  for (int n = 0; m && m->text; m = m->next(), ++n) {
    right += m->measure(nullptr, this) + 16;
    if (ex < right) return n < static_cast<int>(bar_pos_.size()) ? bar_pos_[n] : -1;
  }
  return -1;
}

int MenuBar::PopupOfShortcut() const {
  int n = -1;
  const Fl_Menu_Item* m = menu() ? menu()->find_shortcut(&n, true) : nullptr;
  if (!m || n < 0 || n >= static_cast<int>(bar_pos_.size())) return -1;
  return bar_pos_[n];
}

// The toolkit says nothing when the pointer slides from one popup to the
// next, so every popup is prepared before tracking starts, the one being
// opened first.
void MenuBar::PreparePopups(int first) {
  if (first >= 0) input::OpenPopup(hwnd_, first, false);
  for (size_t n = 0; n < rows_.size(); ++n) {
    const MenuRow& r = rows_[n];
    if (r.popup && r.bar_pos >= 0 && r.bar_pos != first) input::OpenPopup(hwnd_, r.bar_pos, false);
  }
}

int MenuBar::Track(int event) {
  PreparePopups(event == FL_PUSH ? PopupAt(Fl::event_x()) : PopupOfShortcut());
  if (stale_) {
    stale_ = false;
    Build();
  }
  tracking_ = true;
  MenuBar* outer = tracked_;
  tracked_ = this;
  Fl_Event_Dispatch dispatch = Fl::event_dispatch();
  Fl::event_dispatch(Dispatch);
  waiter_.BeginForeignLoop();
  int handled = Fl_Menu_Bar::handle(event);
  waiter_.EndForeignLoop();
  Fl::event_dispatch(dispatch);
  tracked_ = outer;
  tracking_ = false;
  // Toggle items flip their own state when chosen, and the program may have
  // changed the menu meanwhile: the model is the truth.
  stale_ = false;
  Build();
  waiter_.Nudge();
  return handled;
}

int MenuBar::handle(int event) {
  if (tracking_) return Fl_Menu_Bar::handle(event);
  if (event == FL_PUSH) {
    if (!input::Accepts(hwnd_)) return 1;
    return Track(event);
  }
  if (event == FL_SHORTCUT && Fl::event_state(FL_ALT) && PopupOfShortcut() >= 0) {
    if (!input::Accepts(hwnd_)) return 1;
    return Track(event);
  }
  return Fl_Menu_Bar::handle(event);
}

int MenuBar::Dispatch(int event, Fl_Window* window) {
  bool typed = (event == FL_KEYBOARD || event == FL_SHORTCUT) && Fl::event_length() == 1 &&
               !Fl::event_state(FL_ALT | FL_CTRL | FL_META) &&
               std::isalpha(static_cast<unsigned char>(Fl::event_text()[0]));
  if (typed && tracked_) {
    if (char m = MnemonicCase(tracked_->rows_, Fl::event_text()[0])) Fl::e_text[0] = m;
  }
  return Fl::handle_(event, window);
}

void MenuBar::Picked(Fl_Widget* w, void* id) {
  auto* bar = static_cast<MenuBar*>(w);
  input::ChooseItem(bar->hwnd_, static_cast<UINT>(reinterpret_cast<uintptr_t>(id)), false);
  bar->waiter_.Nudge();
}

}  // namespace w16::fltk
