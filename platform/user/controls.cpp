// Edit boxes, buttons and statics, and the dialog item functions.
#include "user/controls.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "display/display.h"
#include "user/edit.h"
#include "user/window.h"

namespace w16 {
namespace {

// Sent, not posted: the parent's handler has run by the time this returns. The handle travels in
// the low word of lParam, the code in the high word.
void Notify(Window& w, WORD code) {
  if (w.parent) SendMessage(w.parent, WM_COMMAND, static_cast<WPARAM>(w.id), MAKELONG(w.handle, code));
}

LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = TheWindows().Get(hwnd);
  if (!w) return 0;
  // The dialog sees a key press before its control does; a key it takes never reaches the
  // control's own procedure.
  if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && w->parent &&
      DialogKey(w->parent, hwnd, wParam, msg == WM_SYSKEYDOWN, (lParam & kShiftHeld) != 0))
    return 0;
  switch (w->kind) {
    case ControlKind::Edit: return EditProc(hwnd, *w, msg, wParam, lParam);
    case ControlKind::Button: return ButtonProc(hwnd, *w, msg, wParam, lParam);
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Registers the class at its first use. Every class made here shares ControlProc, which tells
// controls apart by the window's kind, not by class.
const WindowClass* ControlClass(const char* name) {
  auto& wm = TheWindows();
  if (const WindowClass* c = wm.FindClass(name)) return c;
  WNDCLASS wc{};
  wc.lpfnWndProc = ControlProc;
  wc.lpszClassName = name;
  wm.Register(wc);
  return wm.FindClass(name);
}

}  // namespace

HWND CreateControl(HWND dlg, const DLGITEM16& item, int bx, int by, HINSTANCE inst) {
  const char* cls_name = item.class_name ? item.class_name : "static";
  const WindowClass* cls = ControlClass(cls_name);
  Window* w = TheWindows().Create(cls);
  if (!w) return 0;
  if (lstrcmpi(cls_name, "edit") == 0) w->kind = ControlKind::Edit;
  else if (lstrcmpi(cls_name, "button") == 0) w->kind = ControlKind::Button;
  else w->kind = ControlKind::Static;
  w->parent = dlg;
  w->id = item.id;
  w->style = item.style & ~WS_VISIBLE;
  w->title = item.text ? item.text : "";
  // Template units are quarters of the base width and eighths of the base height: with bx 8, an x
  // of 10 lands at 80 / 4 = 20. Multiplying first keeps the fraction until the one division.
  w->x = item.x * bx / 4;
  w->y = item.y * by / 8;
  w->w = item.cx * bx / 4;
  w->h = item.cy * by / 8;
  w->visible = (item.style & WS_VISIBLE) != 0;
  if (w->visible) w->style |= WS_VISIBLE;
  w->enabled = !(item.style & WS_DISABLED);
  if (Window* d = TheWindows().Get(dlg)) w->font = d->font;
  if (w->kind == ControlKind::Static && (item.style & 0x0F) == SS_ICON) w->icon = LoadIcon(inst, item.text);
  HWND h = w->handle;
  // Announced last, so the display finds the control with its place, style and font already set.
  TheDisplay().Changed(h, Aspect::Created);
  return h;
}

}  // namespace w16

using w16::TheWindows;

HWND GetDlgItem(HWND dlg, int id) {
  for (HWND h : TheWindows().Children(dlg)) {
    w16::Window* w = TheWindows().Get(h);
    // The id asked for is cut to a signed 16-bit value, so 65535 looks for -1.
    if (w && w->id == static_cast<INT16>(id)) return h;
  }
  return 0;
}

void SetDlgItemText(HWND dlg, int id, LPCSTR text) {
  HWND h = GetDlgItem(dlg, id);
  w16::Window* w = TheWindows().Get(h);
  if (!w) return;
  w->title = text ? text : "";
  if (w->kind == w16::ControlKind::Edit) w16::EditTextSet(*w);
  w16::TheDisplay().Changed(h, w16::Aspect::Control);
  // Comes last because the parent's handler runs inside this call and should find the new text in
  // place; w is not used afterwards.
  if (w->kind == w16::ControlKind::Edit) w16::Notify(*w, EN_CHANGE);
}

int GetDlgItemText(HWND dlg, int id, LPSTR out, int size) { return GetWindowText(GetDlgItem(dlg, id), out, size); }

void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed) {
  char buf[16];
  // The cast turns 65535 into -1. The longest result, "-32768", fits the buffer easily.
  if (is_signed) wsprintf(buf, "%d", static_cast<int>(static_cast<INT16>(value)));
  else wsprintf(buf, "%u", value);
  SetDlgItemText(dlg, id, buf);
}

// The number in a box: blanks first, a sign only when signed, then digits
// and nothing else; anything else, or a value past 16 bits, fails.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL is_signed) {
  // Cleared first, so every early return reports failure; the 0 returned there could also be a
  // real value.
  if (translated) *translated = FALSE;
  char buf[64];
  GetDlgItemText(dlg, id, buf, sizeof buf);
  const char* p = buf;
  while (*p == ' ') ++p;
  bool negative = false;
  if (is_signed && (*p == '-' || *p == '+')) negative = *p++ == '-';
  // An empty box, blanks alone or a lone sign fail here.
  if (!*p) return 0;
  long value = 0;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    value = value * 10 + (*p - '0');
    // Tested after each digit, so value never exceeds 65535 * 10 + 9 and cannot overflow, however
    // many digits follow.
    if (value > 65535) return 0;
  }
  if (negative) value = -value;
  // The loop admits up to 65535, so a signed 40000 is turned down only here, while -32768 still
  // passes.
  if (is_signed && (value < -32768 || value > 32767)) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(value);
}

void CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND h = GetDlgItem(dlg, id);
  if (h) SendMessage(h, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  HWND h = GetDlgItem(dlg, id);
  // A missing control gives 0, the same answer as an unchecked box.
  return h ? static_cast<UINT>(SendMessage(h, BM_GETCHECK, 0, 0)) : 0;
}
