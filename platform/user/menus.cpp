/*
 * Keeps the menus in one table keyed by handle and answers the Windows menu calls from it. Menus
 * come from a resource template, from AppendMenu or from the default system menu items. Calls turn
 * a handle into its model with GetMenuModel, and those that take a command or a position go on
 * through FindItem. Edits to existing items end in MenuChanged, which climbs the parent links to
 * the owning window and tells the display. GetMenu and GetSystemMenu record that owner, so a menu
 * with no owner up its chain changes silently.
 */
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>

#include "display/display.h"
#include "kernel/resources.h"
#include "user/menu.h"
#include "user/window.h"
#include "w16test.h"

namespace w16 {
namespace {

struct Menus {
  std::map<HMENU, std::unique_ptr<Menu>> all;
  std::map<HMENU, HMENU> parent;  // popup -> the menu that holds it
  // Counting starts above 0 because 0 means "no menu" to callers; a platform reset starts it over.
  HMENU next = 0x100;
};

Menus& TheMenus() {
  static Menus m;
  static const ResetWithPlatform reset([] { TheMenus() = Menus{}; });
  return m;
}

HMENU NewMenu() {
  Menus& m = TheMenus();
  HMENU h = m.next++;
  m.all[h] = std::make_unique<Menu>();
  return h;
}

// Builds a menu from a template starting at `*i`; returns at MF_END.
void Build(HMENU into, const MENUITEM16* t, int count, int* i) {
  // The template is flat and nested calls share `*i`. For entries File (popup), Open, Exit
  // (MF_END), Help (MF_END), the outer call takes 0, the inner call takes 1 and 2 and returns, and
  // the outer call resumes at 3.
  while (*i < count) {
    const MENUITEM16& it = t[(*i)++];
    MenuItem item;
    // MF_END only marks the template's structure, so it is not stored; MF_POPUP goes back on
    // together with the popup's handle.
    item.flags = it.flags & ~(MF_END | MF_POPUP);
    item.id = it.id;
    item.text = it.text ? it.text : "";
    if (it.flags & MF_POPUP) {
      item.flags |= MF_POPUP;
      item.popup = NewMenu();
      TheMenus().parent[item.popup] = into;
      Build(item.popup, t, count, i);
    }
    GetMenuModel(into)->items.push_back(item);
    // Tested after the nested build: MF_END on a popup entry ends the menu that holds it, once the
    // popup's own entries have been read.
    if (it.flags & MF_END) return;
  }
}

// Finds an item by command (searching popups) or by position.
MenuItem* FindItem(HMENU menu, UINT item, UINT flags, HMENU* holder = nullptr, size_t* index = nullptr) {
  Menu* m = GetMenuModel(menu);
  if (!m) return nullptr;
  // A position counts within this menu only; nested popups are not searched.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (holder) *holder = menu;
    if (index) *index = item;
    return &m->items[item];
  }
  for (size_t k = 0; k < m->items.size(); ++k) {
    MenuItem& it = m->items[k];
    // Separators are skipped because their id is usually 0 and would match a command 0. With
    // duplicate ids the first in depth-first order wins. The pointer returned goes into the
    // vector, so adding or erasing items there can invalidate it.
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
      if (holder) *holder = menu;
      if (index) *index = k;
      return &it;
    }
    if (it.flags & MF_POPUP)
      if (MenuItem* found = FindItem(it.popup, item, flags, holder, index)) return found;
  }
  return nullptr;
}

HWND OwnerOf(HMENU menu) {
  Menus& m = TheMenus();
  // The limit of eight menus also ends the climb should the parent links form a ring.
  for (int depth = 0; depth < 8; ++depth) {
    auto* model = GetMenuModel(menu);
    if (model && model->owner) return model->owner;
    auto it = m.parent.find(menu);
    if (it == m.parent.end()) return 0;
    menu = it->second;
  }
  return 0;
}

}  // namespace

Menu* GetMenuModel(HMENU h) {
  auto it = TheMenus().all.find(h);
  return it == TheMenus().all.end() ? nullptr : it->second.get();
}

// Returns the bar's own popup even when `id` sits in a popup nested deeper. A command placed
// directly on the bar gives 0.
HMENU FindPopupOf(HMENU bar, UINT id, int* pos) {
  Menu* m = GetMenuModel(bar);
  if (!m) return 0;
  for (size_t k = 0; k < m->items.size(); ++k) {
    const MenuItem& it = m->items[k];
    if (!(it.flags & MF_POPUP)) continue;
    HMENU holder = 0;
    if (FindItem(it.popup, id, MF_BYCOMMAND, &holder)) {
      if (pos) *pos = static_cast<int>(k);
      return it.popup;
    }
  }
  return 0;
}

void MenuChanged(HMENU menu) {
  if (HWND owner = OwnerOf(menu)) TheDisplay().Changed(owner, Aspect::Menu);
}

}  // namespace w16

using w16::GetMenuModel;

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
  const RESOURCE16* r = w16::FindResource16(RT16_MENU, name);
  if (!r) return 0;
  HMENU bar = w16::NewMenu();
  int i = 0;
  w16::Build(bar, static_cast<const MENUITEM16*>(r->data), r->count, &i);
  return bar;
}

HMENU GetMenu(HWND hwnd) {
  w16::Window* w = w16::TheWindows().Get(hwnd);
  if (!w) return 0;
  // Reading the menu also claims it for the window, which is how OwnerOf can later get from a
  // popup to this window.
  if (w->menu)
    if (auto* m = GetMenuModel(w->menu)) m->owner = hwnd;
  return w->menu;
}

HMENU GetSubMenu(HMENU menu, int pos) {
  w16::Menu* m = GetMenuModel(menu);
  if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return 0;
  // A plain command has popup 0, so callers can tell it from a title that drops down.
  return m->items[pos].popup;
}

int GetMenuItemCount(HMENU menu) {
  w16::Menu* m = GetMenuModel(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
  w16::Menu* m = GetMenuModel(menu);
  if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return static_cast<UINT>(-1);
  const w16::MenuItem& it = m->items[pos];
  return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : it.id;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text) {
  w16::Menu* m = GetMenuModel(menu);
  if (!m) return FALSE;
  w16::MenuItem item;
  item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP);
  if (flags & MF_POPUP) {
    // With MF_POPUP, `id` carries the popup's handle; the parent link lets later changes inside
    // that popup reach the owner.
    item.popup = static_cast<HMENU>(id);
    w16::TheMenus().parent[item.popup] = menu;
  } else {
    item.id = id;
  }
  if (!(flags & MF_SEPARATOR)) item.text = text ? text : "";
  m->items.push_back(item);
  w16::MenuChanged(menu);
  return TRUE;
}

static BOOL RemoveItem(HMENU menu, UINT item, UINT flags) {
  HMENU holder = 0;
  size_t index = 0;
  if (!w16::FindItem(menu, item, flags, &holder, &index)) return FALSE;
  // A search by command may have matched in a nested popup, so the erase uses the holder and index
  // found, not `menu`.
  auto& items = GetMenuModel(holder)->items;
  items.erase(items.begin() + static_cast<long>(index));
  w16::MenuChanged(holder);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) { return RemoveItem(menu, item, flags); }
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags) { return RemoveItem(menu, item, flags); }

BOOL CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  w16::MenuItem* it = w16::FindItem(menu, item, flags);
  if (!it) return -1;
  BOOL previous = (it->flags & MF_CHECKED) ? MF_CHECKED : MF_UNCHECKED;
  // `flags` does two jobs: its MF_BYPOSITION bit guides the search above and its MF_CHECKED bit is
  // the new state.
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  w16::MenuChanged(menu);
  return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  w16::MenuItem* it = w16::FindItem(menu, item, flags);
  if (!it) return -1;
  BOOL previous = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
  // MF_ENABLED is 0, so passing it clears both the grayed and the disabled bit.
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  w16::MenuChanged(menu);
  return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  w16::MenuItem* it = w16::FindItem(menu, item, flags);
  // A missing item gives all bits set, so a caller testing for grayed or disabled treats it as not
  // choosable.
  return it ? it->flags : static_cast<UINT>(-1);
}

int GetMenuString(HMENU menu, UINT item, LPSTR out, int size, UINT flags) {
  w16::MenuItem* it = w16::FindItem(menu, item, flags);
  // Without a usable buffer the result is the full text length; otherwise it is the count copied.
  // "&Close" into a size of 4 stores "&Cl" and returns 3.
  if (!out || size <= 0) return it ? static_cast<int>(it->text.size()) : 0;
  if (!it) {
    out[0] = '\0';
    return 0;
  }
  size_t n = std::min(it->text.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, it->text.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

void DrawMenuBar(HWND hwnd) {
  if (w16::TheWindows().Get(hwnd)) w16::TheDisplay().Changed(hwnd, w16::Aspect::Menu);
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  w16::Window* w = w16::TheWindows().Get(hwnd);
  if (!w) return 0;
  // Built on first request and then kept, so the program's edits last. `revert` builds the default
  // items again under a new handle, and the earlier handle is no longer the window's system menu.
  if (!w->sysmenu || revert) {
    w->sysmenu = w16::NewMenu();
    w16::Menu* m = GetMenuModel(w->sysmenu);
    m->owner = hwnd;
    struct Item {
      UINT id;
      const char* text;
    };
    static const Item window_items[] = {{SC_RESTORE, "&Restore"}, {SC_MOVE, "&Move"},         {SC_SIZE, "&Size"},
                                        {SC_MINIMIZE, "Mi&nimize"}, {SC_MAXIMIZE, "Ma&ximize"}, {0, nullptr},
                                        {SC_CLOSE, "&Close\tAlt+F4"}};
    // A dialog is moved and closed, never sized, minimized or maximized.
    static const Item dialog_items[] = {{SC_MOVE, "&Move"}, {0, nullptr}, {SC_CLOSE, "&Close\tAlt+F4"}};
    bool dialog = w->cls && w->cls->name == "#32770";
    const Item* begin = dialog ? std::begin(dialog_items) : std::begin(window_items);
    const Item* end = dialog ? std::end(dialog_items) : std::end(window_items);
    for (const Item* at = begin; at != end; ++at) {
      const Item& i = *at;
      w16::MenuItem item;
      if (!i.text) item.flags = MF_SEPARATOR;
      else {
        item.id = i.id;
        item.text = i.text;
      }
      m->items.push_back(item);
    }
  }
  return w->sysmenu;
}
