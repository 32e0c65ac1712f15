// The model of a message box, as displays see it.
#pragma once

#include <string>
#include <vector>

#include "w16api.h"

namespace w16 {

struct BoxModel {
  int id = 0;
  HWND owner = 0;
  std::string text;
  std::string title;
  UINT style = 0;
  std::vector<int> buttons;
  int default_button = IDOK;
  int answer = 0;
  bool done = false;
  bool owner_destroyed = false;

  // The answer of a box that nobody can answer: Cancel where it has one,
  // else its default button.
  int FallbackAnswer() const;
};

// Answers a box with one of its buttons; false when it has no such button.
bool AnswerBox(BoxModel& box, int button);
const std::vector<BoxModel*>& OpenBoxes();
const char* ButtonText(int id);
// A box's text on one line, its line feeds shown as " / ".
std::string OneLine(const std::string& text);
// Dialogs owned by a window end with it.
void EndDialogsOf(HWND owner);

}  // namespace w16
