// A menu bar of the model laid out as the flat, terminated list of rows a
// toolkit menu array wants: each popup's title, its items, then an end row.
// Separators become a line under the item before them. No toolkit here.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "user/menu.h"

namespace w16::fltk {

struct MenuRow {
  std::string label;  // the item's text up to a tab (the tab's accelerator text is not shown)
  UINT id = 0;
  bool popup = false;     // a title whose items follow, up to its end row
  bool end = false;       // closes the innermost open popup
  bool inactive = false;  // grayed or disabled
  bool checked = false;
  bool divider = false;   // a separator follows this item
  int bar_pos = -1;       // position on the bar, for the bar's own items
};

namespace layout_detail {

inline std::string LabelOf(const std::string& text) { return text.substr(0, text.find('\t')); }

inline void AddItems(HMENU menu, int depth, bool top, std::vector<MenuRow>& rows) {
  Menu* m = GetMenuModel(menu);
  if (!m) return;
  size_t first = rows.size();
  int pos = -1;
  for (const MenuItem& it : m->items) {
    ++pos;
    if (it.flags & MF_SEPARATOR) {
      // A line at the very top of a popup has no item to hang under.
      if (rows.size() > first) {
        // The last row of this level: skip back over a nested popup's rows.
        int nest = 0;
        for (size_t k = rows.size(); k-- > first;) {
          if (rows[k].end) ++nest;
          else if (rows[k].popup && nest > 0) --nest;
          if (nest == 0) {
            rows[k].divider = true;
            break;
          }
        }
      }
      continue;
    }
    MenuRow row;
    row.label = LabelOf(it.text);
    row.id = it.id;
    row.inactive = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    row.checked = (it.flags & MF_CHECKED) != 0;
    if (top) row.bar_pos = pos;
    if ((it.flags & MF_POPUP) && depth < 8) {
      row.popup = true;
      row.id = 0;
      rows.push_back(row);
      AddItems(it.popup, depth + 1, false, rows);
      MenuRow end;
      end.end = true;
      rows.push_back(end);
      continue;
    }
    rows.push_back(row);
  }
}

}  // namespace layout_detail

inline std::vector<MenuRow> LayOutMenuBar(HMENU bar) {
  std::vector<MenuRow> rows;
  layout_detail::AddItems(bar, 0, true, rows);
  return rows;
}

// The letter an item's label marks with '&' ("&&" is a literal '&'), or 0.
inline char MnemonicOf(const std::string& label) {
  for (size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != '&') continue;
    if (label[i + 1] != '&') return label[i + 1];
    ++i;
  }
  return 0;
}

// A letter typed into an open popup, in the case the label of the item it
// chooses has it: the toolkit compares the two case-sensitively, a person
// does not. Only items inside popups count; a title's letter opens its
// popup from the bar, with Alt. 0 when no item answers to the letter.
inline char MnemonicCase(const std::vector<MenuRow>& rows, char typed) {
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  int depth = 0;
  for (const MenuRow& r : rows) {
    if (r.end) {
      --depth;
      continue;
    }
    if (depth > 0) {
      char m = MnemonicOf(r.label);
      if (m && lower(m) == lower(typed)) return m;
    }
    if (r.popup) ++depth;
  }
  return 0;
}

}  // namespace w16::fltk
