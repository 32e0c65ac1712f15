// The script language of the headless display: one action a line.
#pragma once

#include <string>

namespace w16 {

enum class ScriptVerb {
  None, Menu, SystemMenu, Key, Type, Scroll, Answer, Close, Wait, Activate, Resize, Minimize, Restore, Dump, Click,
  Hold, Release, DoubleClick, Drag, MiddleClick, Clipboard, Primary
};

struct ScriptCommand {
  ScriptVerb verb = ScriptVerb::None;
  int a = 0;
  int b = 0;
  int c = 0;
  bool alt = false;
  bool shift = false;
  bool ctrl = false;
  bool has_b = false;  // a second number was given
  std::string text;
};

// Parses one line; blank lines and lines starting with '#' give None.
bool ParseScript(const std::string& line, ScriptCommand* out, std::string* error);

}  // namespace w16
