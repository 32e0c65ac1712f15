// Message boxes: a model the display shows, answered through input, with a
// nested loop that keeps every window's messages flowing meanwhile.
#include "user/msgbox.h"

#include <algorithm>
#include <vector>

#include "display/display.h"
#include "user/internal.h"
#include "user/window.h"
#include "w16test.h"

namespace w16 {
namespace {

// The pointers lead to BoxModel objects on the stack of running MessageBox calls, so each is valid
// only until its call takes it out again.
struct Boxes {
  std::vector<BoxModel*> open;
  int next_id = 1;
};

Boxes& TheBoxes() {
  static Boxes b;
  // Box ids go on counting across a reset, so an id a display still holds
  // never names a new box.
  static const ResetWithPlatform reset([] { TheBoxes().open.clear(); });
  return b;
}

std::vector<int> ButtonsOf(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

}  // namespace

// MB_YESNOCANCEL falls back to IDCANCEL; MB_YESNO has no Cancel, so its default button, IDYES
// unless the style picks another, is the answer.
int BoxModel::FallbackAnswer() const {
  if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end()) return IDCANCEL;
  return default_button;
}

// The first answer stands: a box that is done refuses another, even while it is still listed as
// open.
bool AnswerBox(BoxModel& box, int button) {
  if (box.done || std::find(box.buttons.begin(), box.buttons.end(), button) == box.buttons.end()) return false;
  box.answer = button;
  box.done = true;
  PostMessage(0, WM_NULL, 0, 0);  // wakes the box's loop to see it answered
  return true;
}

const std::vector<BoxModel*>& OpenBoxes() { return TheBoxes().open; }

// Only marks the owner's boxes as answered. Each MessageBox call takes its own box off the list
// once its loop sees done, so the list is not changed while it is walked here.
void EndModalLoopsOf(HWND owner) {
  for (BoxModel* b : TheBoxes().open)
    if (b->owner == owner && !b->done) {
      b->answer = b->FallbackAnswer();
      b->done = true;
      b->owner_destroyed = true;
      PostMessage(0, WM_NULL, 0, 0);
    }
  EndDialogsOf(owner);
}

// Carriage returns are dropped, so "a\r\nb" becomes "a / b".
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += " / ";
    else if (c != '\r') out += c;
  }
  return out;
}

const char* ButtonText(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
  }
}

}  // namespace w16

int MessageBox(HWND owner, LPCSTR text, LPCSTR title, UINT style) {
  auto& wm = w16::TheWindows();
  w16::BoxModel box;
  box.id = w16::TheBoxes().next_id++;
  box.owner = owner;
  box.text = text ? text : "";
  box.title = title ? title : "Error";
  box.style = style;
  box.buttons = w16::ButtonsOf(style);
  // The default-button field counts in steps of 0x100: MB_DEFBUTTON2 gives index 1, the second
  // button. An index past the end falls back to the first, as with MB_DEFBUTTON3 (index 2) on an
  // MB_OKCANCEL box.
  size_t def = (style & MB_DEFMASK) >> 8;
  box.default_button = box.buttons[def < box.buttons.size() ? def : 0];
  if (owner && !wm.Get(owner)) return 0;  // no box for a window that is gone

  // An owner that was already disabled, perhaps by an outer box, stays disabled when this one
  // closes.
  bool reenable = owner && IsWindowEnabled(owner);
  if (reenable) EnableWindow(owner, FALSE);
  w16::TheBoxes().open.push_back(&box);
  w16::TheDisplay().BoxOpened(box);
  while (!box.done) {
    // PumpOne fails on WM_QUIT after posting the quit again, so the box ends with its fallback
    // answer and the loop outside it still gets the quit.
    if (!w16::PumpOne()) {
      box.answer = box.FallbackAnswer();
      box.done = true;
    }
  }
  auto& open = w16::TheBoxes().open;
  open.erase(std::remove(open.begin(), open.end(), &box), open.end());
  w16::TheDisplay().BoxClosed(box);
  // Looked up again, since the owner may have been destroyed while the loop ran.
  if (reenable && wm.Get(owner)) EnableWindow(owner, TRUE);
  return box.answer;
}

void MessageBeep(UINT type) { w16::TheDisplay().Beep(type); }
