#include "display/headless/script.h"

#include <strings.h>

#include <cctype>

#include <cstdlib>

#include "w16types.h"

namespace w16 {
namespace {

struct Name {
  const char* name;
  int value;
};

const Name kKeys[] = {
    {"VK_BACK", VK_BACK},   {"VK_TAB", VK_TAB},     {"VK_RETURN", VK_RETURN}, {"VK_ESCAPE", VK_ESCAPE},
    {"VK_SPACE", VK_SPACE}, {"VK_PRIOR", VK_PRIOR}, {"VK_NEXT", VK_NEXT},     {"VK_END", VK_END},
    {"VK_HOME", VK_HOME},   {"VK_LEFT", VK_LEFT},   {"VK_UP", VK_UP},         {"VK_RIGHT", VK_RIGHT},
    {"VK_DOWN", VK_DOWN},   {"VK_DELETE", VK_DELETE}, {"VK_F4", VK_F4},       {"F4", VK_F4},
    {"VK_INSERT", VK_INSERT},
    {"VK_MENU", VK_MENU},   {"VK_F10", VK_F10},     {"F10", VK_F10},
};

// A key by name, number, or a letter or digit standing for its own key.
bool KeyName(const std::string& word, int* out);
const Name kScroll[] = {{"SB_LINEUP", SB_LINEUP},     {"SB_LINEDOWN", SB_LINEDOWN},       {"SB_PAGEUP", SB_PAGEUP},
                        {"SB_PAGEDOWN", SB_PAGEDOWN}, {"SB_THUMBPOSITION", SB_THUMBPOSITION}, {"SB_THUMBTRACK", SB_THUMBTRACK},
                        {"SB_TOP", SB_TOP},           {"SB_BOTTOM", SB_BOTTOM},           {"SB_ENDSCROLL", SB_ENDSCROLL}};
const Name kButtons[] = {{"OK", IDOK},       {"Cancel", IDCANCEL}, {"Abort", IDABORT}, {"Retry", IDRETRY},
                         {"Ignore", IDIGNORE}, {"Yes", IDYES},     {"No", IDNO}};
const Name kSys[] = {{"close", SC_CLOSE}, {"size", SC_SIZE},         {"move", SC_MOVE},
                     {"minimize", SC_MINIMIZE}, {"maximize", SC_MAXIMIZE}, {"restore", SC_RESTORE}};

template <size_t N>
bool Lookup(const std::string& word, const Name (&names)[N], int* out) {
  for (const Name& n : names)
    if (strcasecmp(n.name, word.c_str()) == 0) {
      *out = n.value;
      return true;
    }
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 0);
  if (word.empty() || *end) return false;
  *out = static_cast<int>(v);
  return true;
}

bool KeyName(const std::string& word, int* out) {
  if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0]))) {
    *out = std::toupper(static_cast<unsigned char>(word[0]));
    return true;
  }
  return Lookup(word, kKeys, out);
}

bool Number(const std::string& word, int* out) {
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 0);
  if (word.empty() || *end) return false;
  *out = static_cast<int>(v);
  return true;
}

// A line's words, read as a stream reads them: blanks skipped, then one
// word; past the last word, an empty one. The rest of the line on demand.
class Words {
 public:
  explicit Words(const std::string& line) : line_(line) {}
  Words& operator>>(std::string& word) {
    while (at_ < line_.size() && std::isspace(static_cast<unsigned char>(line_[at_]))) ++at_;
    size_t start = at_;
    while (at_ < line_.size() && !std::isspace(static_cast<unsigned char>(line_[at_]))) ++at_;
    word.assign(line_, start, at_ - start);
    return *this;
  }
  std::string Rest() {
    std::string rest = line_.substr(at_);
    at_ = line_.size();
    return rest;
  }

 private:
  const std::string& line_;
  size_t at_ = 0;
};

}  // namespace

bool ParseScript(const std::string& raw, ScriptCommand* out, std::string* error) {
  *out = ScriptCommand{};
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  Words in(line);
  std::string verb;
  in >> verb;
  if (verb.empty() || verb[0] == '#') return true;
  std::string x, y;
  auto need = [&](bool ok, const char* what) {
    if (!ok) *error = std::string("expected ") + what + " after " + verb;
    return ok;
  };
  if (verb == "menu") {
    out->verb = ScriptVerb::Menu;
    in >> x;
    return need(Number(x, &out->a), "a command id");
  }
  if (verb == "sysmenu") {
    out->verb = ScriptVerb::SystemMenu;
    in >> x;
    return need(Lookup(x, kSys, &out->a), "a system command");
  }
  if (verb == "key") {
    out->verb = ScriptVerb::Key;
    in >> x;
    for (int mods = 0; mods < 3 && (x == "alt" || x == "shift" || x == "ctrl"); ++mods) {
      (x == "alt" ? out->alt : x == "shift" ? out->shift : out->ctrl) = true;
      in >> x;
    }
    return need(KeyName(x, &out->a), "a virtual key");
  }
  if (verb == "hold") {
    out->verb = ScriptVerb::Hold;
    in >> x >> y;
    return need(KeyName(x, &out->a) && Number(y, &out->b) && out->b >= 0, "a virtual key and a repeat count");
  }
  if (verb == "release") {
    out->verb = ScriptVerb::Release;
    in >> x;
    return need(KeyName(x, &out->a), "a virtual key");
  }
  if (verb == "dblclick" || verb == "middleclick") {
    out->verb = verb == "dblclick" ? ScriptVerb::DoubleClick : ScriptVerb::MiddleClick;
    in >> x >> y;
    return need(Number(x, &out->a) && Number(y, &out->b), "a control id and an x");
  }
  if (verb == "drag") {
    std::string z;
    out->verb = ScriptVerb::Drag;
    in >> x >> y >> z;
    return need(Number(x, &out->a) && Number(y, &out->b) && Number(z, &out->c), "a control id and two x");
  }
  if (verb == "clipboard" || verb == "primary") {
    out->verb = verb == "clipboard" ? ScriptVerb::Clipboard : ScriptVerb::Primary;
    out->text = in.Rest();
    if (!out->text.empty() && out->text[0] == ' ') out->text.erase(0, 1);
    return true;
  }
  if (verb == "type") {
    out->verb = ScriptVerb::Type;
    out->text = in.Rest();
    if (!out->text.empty() && out->text[0] == ' ') out->text.erase(0, 1);
    return true;
  }
  if (verb == "scroll") {
    out->verb = ScriptVerb::Scroll;
    in >> x >> y;
    if (!y.empty() && !Number(y, &out->b)) return need(false, "a thumb position");
    return need(Lookup(x, kScroll, &out->a), "a scroll code");
  }
  if (verb == "answer") {
    out->verb = ScriptVerb::Answer;
    in >> x;
    return need(Lookup(x, kButtons, &out->a), "a button");
  }
  if (verb == "close") {
    out->verb = ScriptVerb::Close;
    return true;
  }
  if (verb == "wait") {
    out->verb = ScriptVerb::Wait;
    in >> x;
    return need(Number(x, &out->a) && out->a >= 0, "milliseconds");
  }
  if (verb == "activate" || verb == "deactivate") {
    out->verb = ScriptVerb::Activate;
    out->a = verb == "activate";
    return true;
  }
  if (verb == "resize") {
    out->verb = ScriptVerb::Resize;
    in >> x >> y;
    return need(Number(x, &out->a) && Number(y, &out->b), "a client width and height");
  }
  if (verb == "minimize") {
    out->verb = ScriptVerb::Minimize;
    return true;
  }
  if (verb == "restore") {
    out->verb = ScriptVerb::Restore;
    return true;
  }
  if (verb == "click") {
    out->verb = ScriptVerb::Click;
    in >> x >> y;
    if (!y.empty()) {
      if (!Number(y, &out->b)) return need(false, "an x in the control");
      out->has_b = true;
    }
    return need(Number(x, &out->a), "a control id");
  }
  if (verb == "dump") {
    out->verb = ScriptVerb::Dump;
    return true;
  }
  *error = "unknown action " + verb;
  return false;
}

}  // namespace w16
