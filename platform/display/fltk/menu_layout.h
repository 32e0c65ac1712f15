// Where the parts of a menu lie: the titles along the bar and the rows of a
// popup, in the classic look (every item's text starts right of the room
// for a check mark, a line is a short row, an accelerator stands in a
// column of its own). No toolkit here: text is measured by a function given.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "user/menu.h"
#include "user/mnemonic.h"

namespace w16::fltk {

// Width in pixels of a label as drawn (its '&' marks not counted).
using MeasureLabel = std::function<int(const std::string&)>;

struct MenuGeometry {
  int bar_margin = 4;     // left of the first title
  int title_pad = 8;      // on each side of a title's text
  int row = 18;           // an item's height
  int line_row = 9;       // a separator's height
  int border = 1;         // the popup's frame
  int check_room = 18;    // left of every item's text
  int right_room = 18;    // right of the longest text (room for a popup's arrow)
  int accel_gap = 16;     // between the texts and the accelerators
};

struct TitleBox {
  int x = 0, w = 0;
  std::string label;
  bool grayed = false;
};

struct ItemBox {
  int y = 0, h = 0;
  bool separator = false;
  std::string label;  // the text up to a tab
  std::string accel;  // the text after it
  bool grayed = false;
  bool checked = false;
  bool popup = false;
};

struct PopupBox {
  int w = 0, h = 0;
  int text_x = 0;   // where every item's text starts
  int accel_x = 0;  // where the accelerators start
  std::vector<ItemBox> items;  // one for each item of the menu, lines included
};

inline std::vector<TitleBox> LayOutBar(HMENU bar, const MeasureLabel& measure, const MenuGeometry& g = {}) {
  std::vector<TitleBox> out;
  Menu* m = GetMenuModel(bar);
  if (!m) return out;
  int x = g.bar_margin;
  for (const MenuItem& it : m->items) {
    TitleBox t;
    t.label = it.text.substr(0, it.text.find('\t'));
    t.grayed = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    t.x = x;
    t.w = measure(ShowLabel(t.label).text) + 2 * g.title_pad;
    x += t.w;
    out.push_back(t);
  }
  return out;
}

inline PopupBox LayOutPopup(HMENU popup, const MeasureLabel& measure, const MenuGeometry& g = {}) {
  PopupBox box;
  Menu* m = GetMenuModel(popup);
  int y = g.border;
  int text_w = 0, accel_w = 0;
  if (m) {
    for (const MenuItem& it : m->items) {
      ItemBox b;
      b.y = y;
      b.separator = (it.flags & MF_SEPARATOR) != 0;
      b.h = b.separator ? g.line_row : g.row;
      if (!b.separator) {
        size_t tab = it.text.find('\t');
        b.label = it.text.substr(0, tab);
        if (tab != std::string::npos) b.accel = it.text.substr(tab + 1);
        b.grayed = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        b.checked = (it.flags & MF_CHECKED) != 0;
        b.popup = (it.flags & MF_POPUP) != 0;
        text_w = std::max(text_w, measure(ShowLabel(b.label).text));
        if (!b.accel.empty()) accel_w = std::max(accel_w, measure(ShowLabel(b.accel).text));
      }
      y += b.h;
      box.items.push_back(b);
    }
  }
  box.text_x = g.border + g.check_room;
  box.accel_x = box.text_x + text_w + (accel_w ? g.accel_gap : 0);
  box.w = box.accel_x + accel_w + g.right_room + g.border;
  box.h = y + g.border;
  return box;
}

// The item at a height inside the popup, or -1 (a line, or outside).
inline int ItemAt(const PopupBox& box, int x, int y) {
  if (x < 0 || x >= box.w) return -1;
  for (size_t i = 0; i < box.items.size(); ++i) {
    const ItemBox& b = box.items[i];
    if (y >= b.y && y < b.y + b.h) return b.separator ? -1 : static_cast<int>(i);
  }
  return -1;
}

// The title at a place along the bar, or -1.
inline int TitleAt(const std::vector<TitleBox>& titles, int x) {
  for (size_t i = 0; i < titles.size(); ++i)
    if (x >= titles[i].x && x < titles[i].x + titles[i].w) return static_cast<int>(i);
  return -1;
}

}  // namespace w16::fltk
