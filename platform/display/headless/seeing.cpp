// What the headless screen shows: the client area's rows and colours, the
// scroll bar, menus and menu mode, the open dialog's controls, and the
// records the display kept.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "display/fixed_metrics.h"
#include "display/headless/driver.h"
#include "user/clipboard.h"
#include "user/controls.h"
#include "user/edit.h"
#include "user/internal.h"
#include "user/menu.h"
#include "user/menu_tracking.h"
#include "user/window.h"
#include "w16headless.h"

namespace w16 {

HCURSOR CurrentCursor16();
bool CursorIsWait(HCURSOR c);

}  // namespace w16

namespace w16headless {

using w16::headless::MainOr;
using w16::headless::Need;

HWND Screen::Main() const { return Need().Main(); }

std::string Screen::Caption(HWND hwnd) const {
  w16::Window* w = w16::TheWindows().Get(MainOr(hwnd));
  return w ? w->title : std::string();
}

std::vector<std::string> Screen::Captions() const { return Need().Captions(); }

std::vector<std::string> Screen::Rows(HWND hwnd) const {
  std::vector<std::string> rows;
  w16::Window* w = w16::TheWindows().Get(MainOr(hwnd));
  if (!w) return rows;
  int lh = w16::FixedFontMetrics(ANSI_VAR_FONT).tmHeight;
  std::map<int, std::vector<const w16::TextRun*>> by_row;
  for (const auto& r : w->runs) by_row[r.y / lh].push_back(&r);
  for (auto& [row, runs] : by_row) {
    if (row < 0) continue;
    std::sort(runs.begin(), runs.end(), [](auto* a, auto* b) { return a->x < b->x; });
    std::string text;
    int cw = w16::FixedFontMetrics(ANSI_VAR_FONT).tmAveCharWidth;
    for (auto* r : runs) {
      int col = r->x / cw;
      if (static_cast<int>(text.size()) < col) text.resize(static_cast<size_t>(col), ' ');
      text.resize(static_cast<size_t>(col));
      text += r->text;
    }
    if (rows.size() <= static_cast<size_t>(row)) rows.resize(static_cast<size_t>(row) + 1);
    rows[static_cast<size_t>(row)] = text;
  }
  return rows;
}

std::string Screen::Row(int row, HWND hwnd) const {
  auto rows = Rows(hwnd);
  return row >= 0 && static_cast<size_t>(row) < rows.size() ? rows[static_cast<size_t>(row)] : std::string();
}

COLORREF Screen::RowColor(int row, bool background, HWND hwnd) const {
  w16::Window* w = w16::TheWindows().Get(MainOr(hwnd));
  if (!w) return 0;
  int lh = w16::FixedFontMetrics(ANSI_VAR_FONT).tmHeight;
  for (const auto& r : w->runs)
    if (r.y / lh == row) return background ? r.bg : r.fg;
  return w->background;
}

ScrollView Screen::ScrollBar(HWND hwnd) const {
  w16::Window* w = w16::TheWindows().Get(MainOr(hwnd));
  if (!w) return {};
  return ScrollView{w->vscroll.min, w->vscroll.max, w->vscroll.pos};
}

static std::vector<MenuItemView> ViewOf(HMENU menu) {
  std::vector<MenuItemView> out;
  w16::Menu* m = w16::GetMenuModel(menu);
  if (!m) return out;
  for (auto& it : m->items) {
    MenuItemView v;
    v.text = it.text;
    v.id = it.id;
    v.separator = (it.flags & MF_SEPARATOR) != 0;
    v.grayed = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    v.checked = (it.flags & MF_CHECKED) != 0;
    v.popup = (it.flags & MF_POPUP) != 0;
    out.push_back(v);
  }
  return out;
}

std::vector<MenuItemView> Screen::MenuItems(int popup, HWND hwnd) const {
  w16::Window* w = w16::TheWindows().Get(MainOr(hwnd));
  if (!w) return {};
  if (popup < 0) return ViewOf(w->menu);
  return ViewOf(GetSubMenu(w->menu, popup));
}

std::vector<MenuItemView> Screen::SystemMenuItems(HWND hwnd) const {
  w16::Window* w = w16::TheWindows().Get(MainOr(hwnd));
  return w ? ViewOf(w->sysmenu) : std::vector<MenuItemView>{};
}

MenuModeView Screen::MenuMode() const {
  const w16::MenuTrack& t = w16::TrackedMenu();
  return MenuModeView{t.hwnd != 0, t.system, t.bar, t.open, t.item};
}

std::string Screen::SelectionText(bool primary) const {
  return w16::SelectionText(primary ? w16::Selection::Primary : w16::Selection::Clipboard);
}

HWND Screen::Dialog() const { return w16::OpenDialog(); }

std::string Screen::DialogCaption() const {
  w16::Window* w = w16::TheWindows().Get(w16::OpenDialog());
  return w ? w->title : std::string();
}

ControlView Screen::Control(int control_id) const {
  ControlView v;
  HWND h = GetDlgItem(w16::OpenDialog(), control_id);
  w16::Window* w = w16::TheWindows().Get(h);
  if (!w) return v;
  v.exists = true;
  v.text = w->title;
  v.checked = w->check != 0;
  v.enabled = w->enabled;
  v.focused = GetFocus() == h;
  v.pushed = w->pushed;
  if (w->kind == w16::ControlKind::Edit) {
    v.sel_start = w16::EditSelectionStart(*w);
    v.sel_end = w16::EditSelectionEnd(*w);
    v.caret = w->edit.caret;
    v.first_shown = w->edit.first;
  }
  return v;
}

const std::vector<BoxRecord>& Screen::Boxes() const { return Need().Boxes(); }
bool Screen::BoxOpen() const { return Need().BoxOpen(); }
const std::vector<UINT>& Screen::Beeps() const { return Need().Beeps(); }
bool Screen::WaitCursor() const { return w16::CursorIsWait(w16::CurrentCursor16()); }

bool Screen::Minimized(HWND hwnd) const {
  w16::Window* w = w16::TheWindows().Get(MainOr(hwnd));
  return w && w->minimized;
}

HWND Screen::Focus() const { return GetFocus(); }
const std::vector<std::string>& Screen::Transcript() const { return Need().Transcript(); }
bool Screen::Stuck() const { return Need().Stuck(); }

Screen& Headless() {
  Need();
  static Screen screen;
  return screen;
}

}  // namespace w16headless
