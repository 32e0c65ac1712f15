// The window manager's model: classes, windows and their state.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "w16api.h"

namespace w16 {

struct TextRun {
  int x, y, w, h;
  std::string text;
  COLORREF fg, bg;
  int font;
};

struct ScrollModel {
  int min = 0, max = 0, pos = 0;
};

struct WindowClass {
  std::string name;
  WNDCLASS wc{};
};

// Kinds of dialog control, for windows of the built-in classes.
enum class ControlKind { Plain, Edit, Button, Static };

// An edit box's caret and selection, as character positions in its text:
// the selection runs between the anchor and the caret. `first` is the first
// character shown, for a box that scrolls.
struct EditState {
  int caret = 0;
  int anchor = 0;
  int first = 0;
  int limit = 30000;
  bool dragging = false;
  // One step of undo: the text and selection before the last change. A run
  // of typing counts as one change.
  bool can_undo = false;
  bool typing = false;
  std::string undo_text;
  int undo_caret = 0, undo_anchor = 0;
};

struct Window {
  HWND handle = 0;
  const WindowClass* cls = nullptr;
  std::string title;
  DWORD style = 0;
  HWND parent = 0;
  HWND owner = 0;
  HMENU menu = 0;
  HMENU sysmenu = 0;
  int x = 0, y = 0, w = 0, h = 0;
  bool visible = false;
  bool minimized = false;
  bool enabled = true;
  // Created at CW_USEDEFAULT and not moved since: where it goes is the
  // screen's choice (the window manager's placement).
  bool default_position = false;

  // Painting: a bounding update rectangle and its erase flag; the text runs
  // drawn in the client area, in the order drawn.
  bool has_update = false;
  bool erase = false;
  RECT update{};
  std::vector<TextRun> runs;
  COLORREF background = 0;
  bool has_background = false;

  ScrollModel vscroll;

  // Controls.
  ControlKind kind = ControlKind::Plain;
  INT16 id = 0;
  UINT check = 0;
  HICON icon = 0;
  int font = SYSTEM_FONT;  // a control draws in its dialog's font
  EditState edit;
  bool pushed = false;     // a button held down by Space

  // A window stays valid while its own procedure runs.
  int dispatching = 0;
  bool destroyed = false;

  WNDPROC proc() const { return cls ? cls->wc.lpfnWndProc : nullptr; }
};

class WindowManager {
 public:
  ATOM Register(const WNDCLASS& wc);
  const WindowClass* FindClass(const char* name) const;
  Window* Create(const WindowClass* cls);
  Window* Get(HWND h);  // null for unknown or destroyed windows
  Window* GetEvenDestroyed(HWND h);
  std::vector<HWND> Children(HWND parent) const;
  std::vector<HWND> Owned(HWND owner) const;
  std::vector<HWND> TopLevel() const;
  // Releases a destroyed window once no procedure of it runs.
  void Release(HWND h);
  void Clear();

  HWND focus = 0;
  HWND active = 0;

 private:
  std::vector<std::unique_ptr<WindowClass>> classes_;
  std::map<HWND, std::unique_ptr<Window>> windows_;
  HWND next_ = 0x20;
};

WindowManager& TheWindows();

// A window's vertical scroll bar shows while its range is not empty.
inline bool VScrollShown(const Window& w) { return (w.style & WS_VSCROLL) && w.vscroll.min != w.vscroll.max; }

// Client rectangle size of a window, from its frame size and decorations.
int ClientWidth(const Window& w);
int ClientHeight(const Window& w);

// Sends WM_SIZE with the window's client size and the given type.
void SendSize(Window& w, WPARAM type);

}  // namespace w16
