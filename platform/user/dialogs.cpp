// Modal dialogs from templates, with the keyboard handling a person
// expects: Tab order, Enter for the default button, Esc for Cancel, and
// Alt with a mnemonic.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "kernel/resources.h"
#include "user/controls.h"
#include "user/edit.h"
#include "user/internal.h"
#include "user/mnemonic.h"
#include "user/msgbox.h"
#include "user/window.h"
#include "w16test.h"

namespace w16 {
namespace {

struct DialogState {
  HWND hwnd = 0;
  HWND owner = 0;
  DLGPROC proc = nullptr;
  int result = 0;
  bool done = false;
  HWND focus = 0;  // the control that had the keyboard when the dialog was left
};

struct Dialogs {
  std::vector<DialogState*> open;
};

Dialogs& TheDialogs() {
  static Dialogs d;
  static const ResetWithPlatform reset([] { TheDialogs().open.clear(); });
  return d;
}

DialogState* StateOf(HWND hwnd) {
  for (DialogState* s : TheDialogs().open)
    if (s->hwnd == hwnd) return s;
  return nullptr;
}

std::vector<HWND> ControlsInOrder(HWND dlg);
bool TabStop(HWND h);

void FocusFirstTabStop(HWND dlg) {
  for (HWND h : ControlsInOrder(dlg))
    if (TabStop(h)) {
      DialogFocus(h);
      return;
    }
}

LRESULT DialogWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogState* s = StateOf(hwnd);
  if (s && s->proc && s->proc(hwnd, msg, wParam, lParam)) return TRUE;
  switch (msg) {
    case WM_CLOSE:
      // The system menu's Close acts as Cancel.
      PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELONG(GetDlgItem(hwnd, IDCANCEL), BN_CLICKED));
      return 0;
    case WM_ACTIVATE: {
      // A dialog left for another window notes which control had the
      // keyboard and gives it back when it is activated again (the first
      // tab stop when that control is gone); the dialog window itself never
      // holds it.
      Window* f = TheWindows().Get(GetFocus());
      bool ours = f && f->parent == hwnd;
      if (LOWORD(wParam) == WA_INACTIVE) {
        if (s && ours) s->focus = GetFocus();
      } else if (!ours) {
        Window* saved = s ? TheWindows().Get(s->focus) : nullptr;
        if (saved && saved->parent == hwnd && TabStop(s->focus)) SetFocus(s->focus);
        else FocusFirstTabStop(hwnd);
      }
      return 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

const WindowClass* DialogClass() {
  auto& wm = TheWindows();
  if (const WindowClass* c = wm.FindClass("#32770")) return c;
  WNDCLASS wc{};
  wc.lpfnWndProc = DialogWndProc;
  wc.lpszClassName = "#32770";
  wc.hbrBackground = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  wm.Register(wc);
  return wm.FindClass("#32770");
}

std::vector<HWND> ControlsInOrder(HWND dlg) {
  std::vector<HWND> out = TheWindows().Children(dlg);  // handles grow in creation order
  std::sort(out.begin(), out.end());
  return out;
}

bool TabStop(HWND h) {
  Window* w = TheWindows().Get(h);
  return w && (w->style & WS_TABSTOP) && w->enabled && w->visible;
}

// The default push button of the dialog, or IDOK.
int DefaultId(HWND dlg) {
  for (HWND h : ControlsInOrder(dlg)) {
    Window* w = TheWindows().Get(h);
    if (w && w->kind == ControlKind::Button && (w->style & 0x0F) == BS_DEFPUSHBUTTON) return w->id;
  }
  return IDOK;
}

char Mnemonic(const std::string& text) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(MnemonicKey(text))));
}

bool IsEdit(HWND h) {
  Window* w = TheWindows().Get(h);
  return w && w->kind == ControlKind::Edit;
}

// Arrow keys move within the focus's group: from the control with WS_GROUP
// at or before it to the one before the next WS_GROUP, wrapping round, over
// the controls that can take the focus.
HWND NextInGroup(HWND dlg, HWND focus, bool back) {
  auto order = ControlsInOrder(dlg);
  auto at = std::find(order.begin(), order.end(), focus);
  if (at == order.end()) return 0;
  size_t i = static_cast<size_t>(at - order.begin());
  auto group_start = [&](size_t k) {
    Window* w = TheWindows().Get(order[k]);
    return w && (w->style & WS_GROUP);
  };
  size_t first = i;
  while (first > 0 && !group_start(first)) --first;
  size_t end = i + 1;
  while (end < order.size() && !group_start(end)) ++end;
  size_t n = end - first;
  for (size_t step = 1; step < n; ++step) {
    size_t k = first + (back ? (i - first + n - step) : (i - first + step)) % n;
    Window* w = TheWindows().Get(order[k]);
    if (w && w->enabled && w->visible && w->kind != ControlKind::Static) return order[k];
  }
  return 0;
}

// The control a mnemonic letter names acts: a button is pressed, a label
// sends the focus to the control after it. False when none answers.
bool ActOnMnemonic(HWND dlg, char letter) {
  auto order = ControlsInOrder(dlg);
  char key = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (size_t i = 0; i < order.size(); ++i) {
    Window* w = TheWindows().Get(order[i]);
    if (!w || !w->visible || Mnemonic(w->title) != key) continue;
    if (!w->enabled) continue;
    if (w->kind == ControlKind::Button) {
      DialogFocus(order[i]);
      ClickButton(order[i]);
      return true;
    }
    if (w->kind == ControlKind::Static) {
      for (size_t k = i + 1; k < order.size(); ++k)
        if (TabStop(order[k])) {
          DialogFocus(order[k]);
          return true;
        }
    }
  }
  return false;
}

}  // namespace

void DialogFocus(HWND control) {
  SetFocus(control);
  if (IsEdit(control) && GetFocus() == control) EditSelectAll(control);
}

bool DialogChar(HWND dlg, char c) {
  if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return ActOnMnemonic(dlg, c);
}

void EndDialogsOf(HWND owner) {
  for (DialogState* s : TheDialogs().open)
    if (s->owner == owner && !s->done) {
      s->done = true;
      s->result = -1;
      PostMessage(0, WM_NULL, 0, 0);
    }
}

HWND OpenDialog() { return TheDialogs().open.empty() ? 0 : TheDialogs().open.back()->hwnd; }

// Keyboard of a dialog, as IsDialogMessage does it. Returns true when the
// key was taken.
bool DialogKey(HWND dlg, HWND focus, UINT vk, bool alt, bool shift) {
  auto order = ControlsInOrder(dlg);
  if (vk == VK_TAB && !alt) {
    std::vector<HWND> stops;
    for (HWND h : order)
      if (TabStop(h)) stops.push_back(h);
    if (stops.empty()) return true;
    auto it = std::find(stops.begin(), stops.end(), focus);
    size_t at = it == stops.end() ? 0 : static_cast<size_t>(it - stops.begin());
    size_t next = it == stops.end() ? 0 : (shift ? (at + stops.size() - 1) : (at + 1)) % stops.size();
    DialogFocus(stops[next]);
    return true;
  }
  if (vk == VK_RETURN) {
    // Enter presses the focused push button, else the default one.
    Window* f = TheWindows().Get(focus);
    int id = DefaultId(dlg);
    if (f && f->kind == ControlKind::Button && (f->style & 0x0F) <= BS_DEFPUSHBUTTON) id = f->id;
    HWND button = GetDlgItem(dlg, id);
    if (Window* b = TheWindows().Get(button); b && !b->enabled) return true;
    PostMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELONG(button, BN_CLICKED));
    return true;
  }
  if (vk == VK_ESCAPE) {
    PostMessage(dlg, WM_COMMAND, IDCANCEL, MAKELONG(GetDlgItem(dlg, IDCANCEL), BN_CLICKED));
    return true;
  }
  if (!alt && !IsEdit(focus) && (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN)) {
    if (HWND next = NextInGroup(dlg, focus, vk == VK_LEFT || vk == VK_UP)) DialogFocus(next);
    return true;
  }
  if (alt && ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))) {
    // A letter no enabled control answers to beeps, as Windows does.
    if (!ActOnMnemonic(dlg, static_cast<char>(vk))) MessageBeep(0);
    return true;
  }
  return false;
}

void ClickControl(HWND control) {
  Window* w = TheWindows().Get(control);
  if (!w || !w->enabled) return;
  if (w->kind == ControlKind::Button) {
    SetFocus(control);
    ClickButton(control);
  } else if (w->kind == ControlKind::Edit) {
    // A click with no place named: right of the text.
    SetFocus(control);
    SendMessage(control, EM_SETSEL, 0, MAKELONG(0xFFFF, 0xFFFF));
  }
}

}  // namespace w16

using w16::TheWindows;

int DialogBox(HINSTANCE inst, LPCSTR template_name, HWND owner, DLGPROC proc) {
  int err = 0;
  if (w16::InjectedFault(w16test::Op::DialogBox, &err)) return -1;
  const RESOURCE16* r = w16::FindResource16(RT16_DIALOG, template_name);
  if (!r) return -1;
  const auto* t = static_cast<const DLGTEMPLATE16*>(r->data);
  auto& wm = TheWindows();
  const w16::WindowClass* cls = w16::DialogClass();
  w16::Window* w = wm.Create(cls);
  if (!w) return -1;
  // Dialog units count from the template's own font as the display draws it.
  int font = SYSTEM_FONT;
  if ((t->style & DS_SETFONT) && t->font) font = w16::TheDisplay().DialogFont(t->font, t->point_size);
  TEXTMETRIC tm = w16::TheDisplay().FontMetrics(font);
  int bx = tm.tmAveCharWidth, by = tm.tmHeight;
  w->font = font;
  w->title = t->caption ? t->caption : "";
  w->style = t->style & ~WS_VISIBLE;
  w->owner = owner;
  w->x = t->x * bx / 4;
  w->y = t->y * by / 8;
  w->w = t->cx * bx / 4;
  w->h = t->cy * by / 8 + w16::TheDisplay().SystemMetric(SM_CYCAPTION);
  w->has_background = true;
  w->background = GetSysColor(COLOR_BTNFACE);
  HWND dlg = w->handle;
  w16::DialogState state;
  state.hwnd = dlg;
  state.owner = owner;
  state.proc = proc;
  w16::TheDialogs().open.push_back(&state);
  w16::TheDisplay().Changed(dlg, w16::Aspect::Created);
  for (int i = 0; i < t->count; ++i) {
    const DLGITEM16& it = t->items[i];
    w16::CreateControl(dlg, it, bx, by, inst);
  }

  bool reenable = owner && IsWindowEnabled(owner);
  if (reenable) EnableWindow(owner, FALSE);
  std::vector<HWND> order = w16::ControlsInOrder(dlg);
  HWND first = 0;
  for (HWND h : order)
    if (w16::TabStop(h)) {
      first = h;
      break;
    }
  if (SendMessage(dlg, WM_INITDIALOG, first, 0) && first && wm.Get(first)) w16::DialogFocus(first);
  if (wm.Get(dlg) && !state.done) {
    ShowWindow(dlg, SW_SHOW);
    w16::Activate(dlg);
  }
  while (!state.done) {
    if (!w16::PumpOne()) {
      state.result = IDCANCEL;
      break;
    }
  }
  auto& open = w16::TheDialogs().open;
  open.erase(std::remove(open.begin(), open.end(), &state), open.end());
  if (wm.Get(dlg)) DestroyWindow(dlg);
  if (reenable && wm.Get(owner)) {
    EnableWindow(owner, TRUE);
    w16::Activate(owner);
  }
  return state.result;
}

void EndDialog(HWND dlg, int result) {
  if (w16::DialogState* s = w16::StateOf(dlg)) {
    s->result = result;
    s->done = true;
    if (w16::Window* w = TheWindows().Get(dlg); w && w->visible) ShowWindow(dlg, SW_HIDE);
  }
}
