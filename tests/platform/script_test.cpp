// The headless display's script lines: keys with their modifiers, held
// keys, the mouse on a control and the selections.
#include <gtest/gtest.h>

#include <string>

#include "display/headless/script.h"
#include "w16types.h"

namespace {

using w16::ScriptCommand;
using w16::ScriptVerb;

// Hands single script lines to w16::ParseScript and checks both outcomes: a command with its verb,
// numbers, modifiers and text, or a refusal with an error message. The first test compares every
// field for well-formed lines, and the second feeds lines with a missing or unusable argument.
TEST(ScriptTest, LinesForKeysMouseAndSelections) {
  struct Case {
    const char* line;
    ScriptVerb verb;
    int a, b, c;
    bool alt, shift, ctrl;
    const char* text;
  };
  // The numbers fill a, b and c in the order written: "drag 20 27 69" gives 20, 27 and 69, and
  // "hold VK_SPACE 5" puts the key in a and 5 in b. A letter becomes its upper-case key code, so
  // "v" gives 'V'. Clipboard text keeps its inner blank but loses the trailing carriage return.
  const Case cases[] = {
      {"key VK_TAB", ScriptVerb::Key, VK_TAB, 0, 0, false, false, false, ""},
      {"key shift VK_TAB", ScriptVerb::Key, VK_TAB, 0, 0, false, true, false, ""},
      {"key ctrl v", ScriptVerb::Key, 'V', 0, 0, false, false, true, ""},
      {"key ctrl shift VK_INSERT", ScriptVerb::Key, VK_INSERT, 0, 0, false, true, true, ""},
      {"key alt P", ScriptVerb::Key, 'P', 0, 0, true, false, false, ""},
      {"key 0x41", ScriptVerb::Key, 0x41, 0, 0, false, false, false, ""},
      {"hold VK_SPACE 5", ScriptVerb::Hold, VK_SPACE, 5, 0, false, false, false, ""},
      {"release VK_SPACE", ScriptVerb::Release, VK_SPACE, 0, 0, false, false, false, ""},
      {"click 20 33", ScriptVerb::Click, 20, 33, 0, false, false, false, ""},
      {"dblclick 21 27", ScriptVerb::DoubleClick, 21, 27, 0, false, false, false, ""},
      {"drag 20 27 69", ScriptVerb::Drag, 20, 27, 69, false, false, false, ""},
      {"middleclick 20 3", ScriptVerb::MiddleClick, 20, 3, 0, false, false, false, ""},
      {"clipboard two words\r", ScriptVerb::Clipboard, 0, 0, 0, false, false, false, "two words"},
      {"primary x", ScriptVerb::Primary, 0, 0, 0, false, false, false, "x"},
  };
  for (const Case& c : cases) {
    // A new command for each line, so the zeros and false flags in the table also check what a
    // line leaves unset.
    ScriptCommand cmd;
    std::string error;
    ASSERT_TRUE(w16::ParseScript(c.line, &cmd, &error)) << c.line << ": " << error;
    EXPECT_EQ(cmd.verb, c.verb) << c.line;
    EXPECT_EQ(cmd.a, c.a) << c.line;
    EXPECT_EQ(cmd.b, c.b) << c.line;
    EXPECT_EQ(cmd.c, c.c) << c.line;
    EXPECT_EQ(cmd.alt, c.alt) << c.line;
    EXPECT_EQ(cmd.shift, c.shift) << c.line;
    EXPECT_EQ(cmd.ctrl, c.ctrl) << c.line;
    EXPECT_EQ(cmd.text, c.text) << c.line;
  }
}

TEST(ScriptTest, MalformedLinesSayWhatIsMissing) {
  // A value that is there but unusable, such as -1 or x, is refused just as a missing one is, and
  // a modifier does not count as a key.
  for (const char* line : {"hold VK_SPACE", "hold VK_SPACE -1", "drag 20 27", "dblclick 20", "click 20 x",
                           "key ctrl", "release"}) {
    ScriptCommand cmd;
    std::string error;
    EXPECT_FALSE(w16::ParseScript(line, &cmd, &error)) << line;
    EXPECT_NE(error.find("expected"), std::string::npos) << line << ": " << error;
  }
}

}  // namespace
