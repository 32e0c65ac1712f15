// The two selections a person copies and pastes through, in the code page:
// the clipboard (Ctrl+C, Ctrl+V) and the primary selection that X offers
// for the text last selected (middle-click pastes it). The model holds
// them; a display mirrors them to and from the screen's own.
#pragma once

#include <string>

namespace w16 {

enum class Selection { Clipboard, Primary };

const std::string& SelectionText(Selection which);
// The program put text there: the display offers it to other programs.
void OfferSelection(Selection which, const std::string& text);
// Another program's text came from the screen: nothing is offered back.
void ReceiveSelection(Selection which, const std::string& text);

}  // namespace w16
