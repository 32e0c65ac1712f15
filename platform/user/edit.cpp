#include "user/edit.h"

#include <algorithm>

#include "display/display.h"
#include "user/clipboard.h"
#include "user/controls.h"

namespace w16 {
namespace {

int Len(const Window& w) { return static_cast<int>(w.title.size()); }
bool Scrolls(const Window& w) { return (w.style & ES_AUTOHSCROLL) != 0; }
// The width the text may fill; one pixel of it is kept for the caret.
int Room(const Window& w) { return std::max(0, w.w - 2 * kEditMargin); }
bool HasSelection(const Window& w) { return w.edit.caret != w.edit.anchor; }

int WidthOf(const Window& w, const std::string& text) {
  return text.empty() ? 0 : TheDisplay().TextWidth(w.font, text.data(), static_cast<int>(text.size()));
}

// A box that does not scroll takes no more text than its width shows.
bool Fits(const Window& w, const std::string& text) { return Scrolls(w) || WidthOf(w, text) <= Room(w); }

void Notify(Window& w, WORD code) {
  if (w.parent) SendMessage(w.parent, WM_COMMAND, static_cast<WPARAM>(w.id), MAKELONG(w.handle, code));
}

// Keeps the caret in view (scrolling a box that scrolls, by as little as
// that takes, and no further right than its text needs) and redraws.
void Show(Window& w) {
  int len = Len(w);
  EditState& e = w.edit;
  e.caret = std::clamp(e.caret, 0, len);
  e.anchor = std::clamp(e.anchor, 0, len);
  if (!Scrolls(w)) {
    e.first = 0;
  } else {
    int room = std::max(0, Room(w) - 1);
    e.first = std::clamp(e.first, 0, e.caret);
    if (EditTextWidth(w, e.first, e.caret) > room) {
      // The fewest characters to scroll out: the widths fall as `first` grows.
      int lo = e.first, hi = e.caret;
      while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (EditTextWidth(w, mid, e.caret) > room) lo = mid + 1;
        else hi = mid;
      }
      e.first = lo;
    }
    // Text that ends inside the box scrolls back in from the left.
    int lo = 0, hi = e.first;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (EditTextWidth(w, mid, len) <= room) hi = mid;
      else lo = mid + 1;
    }
    e.first = lo;
  }
  TheDisplay().Changed(w.handle, Aspect::Control);
}

std::string Selected(const Window& w) {
  int s = EditSelectionStart(w), e = EditSelectionEnd(w);
  return w.title.substr(static_cast<size_t>(s), static_cast<size_t>(e - s));
}

// A selection the person made is offered as the primary selection.
void OfferPrimary(const Window& w) {
  if (HasSelection(w)) OfferSelection(Selection::Primary, Selected(w));
}

// Puts `text` in place of the selection, as much of it as the box's limit
// and width allow; a cut short insertion beeps, as the box is full.
void Replace(Window& w, std::string text, bool typed = false) {
  int s = EditSelectionStart(w), e = EditSelectionEnd(w);
  std::string before = w.title.substr(0, static_cast<size_t>(s));
  std::string after = w.title.substr(static_cast<size_t>(e));
  bool cut = false;
  size_t kept = before.size() + after.size();
  size_t room = static_cast<size_t>(w.edit.limit) > kept ? static_cast<size_t>(w.edit.limit) - kept : 0;
  if (text.size() > room) {
    text.resize(room);
    cut = true;
  }
  if (!Fits(w, before + text + after)) {
    // The longest start of the text that fits: widths grow with length.
    size_t lo = 0, hi = text.size();
    while (lo < hi) {
      size_t mid = (lo + hi + 1) / 2;
      if (Fits(w, before + text.substr(0, mid) + after)) lo = mid;
      else hi = mid - 1;
    }
    text.resize(lo);
    cut = true;
  }
  if (cut) MessageBeep(0);
  if (text.empty() && s == e) return;
  EditState& u = w.edit;
  if (!(typed && u.typing && s == e)) {
    u.undo_text = w.title;
    u.undo_caret = u.caret;
    u.undo_anchor = u.anchor;
    u.can_undo = true;
  }
  u.typing = typed;
  w.title = before + text + after;
  w.edit.caret = w.edit.anchor = s + static_cast<int>(text.size());
  Show(w);
  Notify(w, EN_CHANGE);
}

// Ctrl+Z and Alt+Backspace: back to the text before the last change; a
// second undo undoes the undo.
void Undo(Window& w) {
  EditState& u = w.edit;
  if (!u.can_undo) return;
  std::swap(w.title, u.undo_text);
  std::swap(u.caret, u.undo_caret);
  std::swap(u.anchor, u.undo_anchor);
  u.typing = false;
  Show(w);
  Notify(w, EN_CHANGE);
}

void Copy(const Window& w) {
  if (HasSelection(w)) OfferSelection(Selection::Clipboard, Selected(w));
}

// A pasted line break ends the pasted text; a tab becomes a blank.
void Paste(Window& w, Selection which) {
  std::string text = SelectionText(which);
  size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  std::replace(text.begin(), text.end(), '\t', ' ');
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
             text.end());
  if (!text.empty()) Replace(w, text);
}

// Deletes the selection, else the character before (`back`) or after the
// caret.
void Delete(Window& w, bool back) {
  if (!HasSelection(w)) {
    if (back && w.edit.caret > 0) w.edit.anchor = w.edit.caret - 1;
    else if (!back && w.edit.caret < Len(w)) w.edit.anchor = w.edit.caret + 1;
    else return;
  }
  Replace(w, std::string());
}

bool Blank(char c) { return c == ' '; }

// Word moves stop at the start of words, as Ctrl+arrows do.
int WordLeft(const Window& w, int at) {
  while (at > 0 && Blank(w.title[static_cast<size_t>(at - 1)])) --at;
  while (at > 0 && !Blank(w.title[static_cast<size_t>(at - 1)])) --at;
  return at;
}

int WordRight(const Window& w, int at) {
  int len = Len(w);
  while (at < len && !Blank(w.title[static_cast<size_t>(at)])) ++at;
  while (at < len && Blank(w.title[static_cast<size_t>(at)])) ++at;
  return at;
}

void MoveCaret(Window& w, int to, bool extend) {
  w.edit.typing = false;
  w.edit.caret = std::clamp(to, 0, Len(w));
  if (!extend) w.edit.anchor = w.edit.caret;
  Show(w);
  if (extend) OfferPrimary(w);
}

// The character boundary nearest to x (the box's own pixels). Past the
// edges of a box that scrolls, one character beyond what shows, so a drag
// there scrolls on.
int Hit(const Window& w, int x) {
  int len = Len(w);
  int first = w.edit.first;
  int px = x - kEditMargin;
  if (px < 0) return Scrolls(w) ? std::max(0, first - 1) : 0;
  // The last boundary at or left of px.
  int lo = first, hi = len;
  while (lo < hi) {
    int mid = (lo + hi + 1) / 2;
    if (EditTextWidth(w, first, mid) <= px) lo = mid;
    else hi = mid - 1;
  }
  if (lo < len) {
    int left = EditTextWidth(w, first, lo), right = EditTextWidth(w, first, lo + 1);
    if (px - left > right - px) ++lo;
  }
  if (Scrolls(w) && x >= w.w - kEditMargin && lo < len) ++lo;
  return lo;
}

void SelectWordAt(Window& w, int at) {
  int len = Len(w);
  if (len == 0) return;
  size_t probe = static_cast<size_t>(std::min(at, len - 1));
  bool blank = Blank(w.title[probe]);
  int s = static_cast<int>(probe), e = s;
  while (s > 0 && Blank(w.title[static_cast<size_t>(s - 1)]) == blank) --s;
  while (e < len && Blank(w.title[static_cast<size_t>(e)]) == blank) ++e;
  w.edit.anchor = s;
  w.edit.caret = e;
  Show(w);
  OfferPrimary(w);
}

int X(LPARAM lParam) { return static_cast<INT16>(LOWORD(lParam)); }

LRESULT Key(HWND hwnd, Window& w, WPARAM vk, LPARAM lParam) {
  bool shift = (lParam & kShiftHeld) != 0;
  bool ctrl = (lParam & kCtrlHeld) != 0;
  int caret = w.edit.caret;
  switch (vk) {
    case VK_LEFT:
      if (ctrl) MoveCaret(w, WordLeft(w, caret), shift);
      else if (!shift && HasSelection(w)) MoveCaret(w, EditSelectionStart(w), false);
      else MoveCaret(w, caret - 1, shift);
      return 0;
    case VK_RIGHT:
      if (ctrl) MoveCaret(w, WordRight(w, caret), shift);
      else if (!shift && HasSelection(w)) MoveCaret(w, EditSelectionEnd(w), false);
      else MoveCaret(w, caret + 1, shift);
      return 0;
    case VK_HOME:
      MoveCaret(w, 0, shift);
      return 0;
    case VK_END:
      MoveCaret(w, Len(w), shift);
      return 0;
    case VK_BACK:
      Delete(w, true);
      return 0;
    case VK_DELETE:
      if (shift) SendMessage(hwnd, WM_CUT, 0, 0);
      else Delete(w, false);
      return 0;
    case VK_INSERT:
      if (ctrl) SendMessage(hwnd, WM_COPY, 0, 0);
      else if (shift) SendMessage(hwnd, WM_PASTE, 0, 0);
      return 0;
    case 'C':
    case 'X':
    case 'V':
      if (ctrl) SendMessage(hwnd, vk == 'C' ? WM_COPY : vk == 'X' ? WM_CUT : WM_PASTE, 0, 0);
      return 0;
    case 'Z':
      if (ctrl) Undo(w);
      return 0;
    default:
      return DefWindowProc(hwnd, WM_KEYDOWN, vk, lParam);
  }
}

}  // namespace

int EditSelectionStart(const Window& w) { return std::min(w.edit.caret, w.edit.anchor); }
int EditSelectionEnd(const Window& w) { return std::max(w.edit.caret, w.edit.anchor); }

int EditTextWidth(const Window& w, int from, int to) {
  from = std::clamp(from, 0, Len(w));
  to = std::clamp(to, 0, Len(w));
  if (to <= from) return 0;
  return TheDisplay().TextWidth(w.font, w.title.data() + from, to - from);
}

int EditScrollPixels(const Window& w) { return EditTextWidth(w, 0, w.edit.first); }

void EditTextSet(Window& w) {
  w.edit.caret = w.edit.anchor = w.edit.first = 0;
  w.edit.dragging = false;
  w.edit.can_undo = w.edit.typing = false;
}

void EditSelectAll(HWND hwnd) {
  Window* w = TheWindows().Get(hwnd);
  if (!w || w->kind != ControlKind::Edit) return;
  w->edit.anchor = 0;
  w->edit.caret = Len(*w);
  w->edit.typing = false;
  Show(*w);
}

LRESULT EditProc(HWND hwnd, Window& w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KEYDOWN:
      if (!w.enabled) return 0;
      return Key(hwnd, w, wParam, lParam);
    case WM_SYSKEYDOWN:
      if (wParam == VK_BACK) {
        if (w.enabled) Undo(w);
        return 0;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CHAR: {
      if (!w.enabled) return 0;
      auto c = static_cast<unsigned char>(wParam);
      if (c == '\b') Delete(w, true);
      else if (c >= 0x20 && c != 0x7F) Replace(w, std::string(1, static_cast<char>(c)), true);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      w.edit.typing = false;
      w.edit.caret = Hit(w, X(lParam));
      if (!(wParam & MK_SHIFT)) w.edit.anchor = w.edit.caret;
      w.edit.dragging = true;
      Show(w);
      return 0;
    case WM_MOUSEMOVE:
      if (!w.edit.dragging || !(wParam & MK_LBUTTON)) return 0;
      w.edit.caret = Hit(w, X(lParam));
      Show(w);
      return 0;
    case WM_LBUTTONUP:
      // Where the button comes up inside the box ends the drag, moves or
      // none before it (a busy display may fold them into the release);
      // past an edge the last move stands, scrolling no further.
      if (!w.edit.dragging) return 0;
      w.edit.dragging = false;
      if (X(lParam) >= kEditMargin && X(lParam) < w.w - kEditMargin) {
        w.edit.caret = Hit(w, X(lParam));
        Show(w);
      }
      OfferPrimary(w);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      SelectWordAt(w, Hit(w, X(lParam)));
      return 0;
    case WM_MBUTTONUP:
      // The primary selection goes in where the pointer is.
      if (GetFocus() != hwnd) SetFocus(hwnd);
      w.edit.typing = false;
      w.edit.caret = w.edit.anchor = Hit(w, X(lParam));
      Show(w);
      Paste(w, Selection::Primary);
      return 0;
    case WM_CUT:
      Copy(w);
      if (HasSelection(w)) Replace(w, std::string());
      return 0;
    case WM_COPY:
      Copy(w);
      return 0;
    case WM_PASTE:
      Paste(w, Selection::Clipboard);
      return 0;
    case WM_CLEAR:
      if (HasSelection(w)) Replace(w, std::string());
      return 0;
    case EM_GETSEL:
      return MAKELONG(EditSelectionStart(w), EditSelectionEnd(w));
    case EM_SETSEL: {
      // Positions past the end, -1 among them, mean the end.
      int len = Len(w);
      int s = LOWORD(lParam), e = HIWORD(lParam);
      w.edit.anchor = s > len ? len : s;
      w.edit.caret = e > len ? len : e;
      Show(w);
      return 0;
    }
    case EM_LIMITTEXT:
      w.edit.limit = wParam ? static_cast<int>(wParam & 0xFFFF) : 0xFFFF;
      return 0;
    case WM_SETFOCUS:
      Show(w);
      return 0;
    case WM_KILLFOCUS:
      w.edit.dragging = false;
      TheDisplay().Changed(hwnd, Aspect::Control);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace w16
