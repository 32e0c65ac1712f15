/*
 * Splits a profile text into lines, answers lookups from them and edits them in place, so that
 * joining the lines again gives back the untouched ones byte for byte. Classify decides what a
 * line is and where its value begins; lookups and edits then scan lines_ and compare names with
 * SameFolded. Edits clean and check names before they touch lines_, and new lines go in through
 * Insert, which classifies them too, so the next lookup sees the change.
 */
#include "kernel/profile_file.h"

#include "kernel/codepage.h"

namespace w16 {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A name or value as a write may use it: up to its first line break.
std::string_view UpToBreak(std::string_view s) { return s.substr(0, s.find_first_of("\r\n")); }

// The cut comes before the trim, so blanks just ahead of the line break go as well.
std::string_view CleanName(std::string_view s) { return Trim(UpToBreak(s)); }

bool GoodSectionName(std::string_view name) { return !name.empty() && name.find(']') == std::string_view::npos; }

// Refuses what Classify would read back as something else: key "a=b" with value 1 would give the
// line "a=b=1", read as key a with value "b=1". The test for empty comes first because front()
// needs a character.
bool GoodKeyName(std::string_view name) {
  return !name.empty() && name.find('=') == std::string_view::npos && name.front() != ';' && name.front() != '[';
}

}  // namespace

ProfileFile::ProfileFile(std::string_view contents) {
  if (contents.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    byte_order_mark_ = true;
    contents.remove_prefix(kByteOrderMark.size());
  }
  size_t start = 0;
  while (start < contents.size()) {
    size_t nl = contents.find('\n', start);
    size_t end = nl == std::string_view::npos ? contents.size() : nl;
    size_t body_end = end;
    const char* ending = "";
    if (nl != std::string_view::npos) {
      ending = "\n";
      // The test against start keeps an empty line from looking at a character of the line before.
      // Only one CR joins the line end; a further one stays in the body.
      if (body_end > start && contents[body_end - 1] == '\r') {
        --body_end;
        ending = "\r\n";
      }
    }
    lines_.push_back(Classify(std::string(contents.substr(start, body_end - start)), std::string(ending)));
    start = nl == std::string_view::npos ? contents.size() : nl + 1;
  }
}

// Sorts a line by its first character that is not a blank, testing '[' before '=', so "[a=b]" is a
// header and "[a=b" is neither header nor key. Key lines above the first header get Kind::Key too,
// but lookups start from a header and so pass them by.
ProfileFile::Line ProfileFile::Classify(std::string body, std::string ending) {
  Line line;
  line.body = std::move(body);
  line.ending = std::move(ending);
  // The view is taken of line.body, since the parameter has been moved from.
  std::string_view text = line.body;
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  if (first == text.size() || text[first] == ';') return line;
  if (text[first] == '[') {
    size_t close = text.find(']', first);
    if (close != std::string_view::npos) {
      line.kind = Kind::Section;
      line.name = std::string(Trim(text.substr(first + 1, close - first - 1)));
    }
    return line;
  }
  size_t eq = text.find('=', first);
  if (eq == std::string_view::npos) return line;
  std::string_view key = Trim(text.substr(first, eq - first));
  if (key.empty()) return line;
  line.kind = Kind::Key;
  line.name = std::string(key);
  size_t value_at = eq + 1;
  while (value_at < text.size() && IsBlank(text[value_at])) ++value_at;
  // For "Key = old" the '=' is at 4 and value_at is 6. With no value it equals the body's length,
  // which substr still accepts.
  line.value_at = value_at;
  return line;
}

size_t ProfileFile::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
  return i;
}

// Goes on to a later section of the same name when the first lacks the key. An empty value is
// still a value, distinct from nullopt.
std::optional<std::string> ProfileFile::Get(std::string_view section, std::string_view key) const {
  section = Trim(section);
  key = Trim(key);
  for (size_t h = 0; h < lines_.size(); ++h) {
    if (lines_[h].kind != Kind::Section || !SameFolded(lines_[h].name, section)) continue;
    size_t end = SectionEnd(h);
    for (size_t i = h + 1; i < end; ++i) {
      const Line& line = lines_[i];
      if (line.kind != Kind::Key || !SameFolded(line.name, key)) continue;
      std::string_view value = std::string_view(line.body).substr(line.value_at);
      // The length 2 is needed because a plain C string would end at its NUL. Blanks are trimmed
      // before the quotes are looked for, so blanks inside quotes survive.
      value = Trim(value.substr(0, value.find_first_of(std::string_view("\r\0", 2))));
      // At least two characters, so that a lone quote is not taken for both ends of a pair.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      return std::string(value);
    }
  }
  return std::nullopt;
}

std::vector<std::string> ProfileFile::Keys(std::string_view section) const {
  section = Trim(section);
  std::vector<std::string> keys;
  for (size_t h = 0; h < lines_.size(); ++h) {
    if (lines_[h].kind != Kind::Section || !SameFolded(lines_[h].name, section)) continue;
    size_t end = SectionEnd(h);
    for (size_t i = h + 1; i < end; ++i) {
      if (lines_[i].kind != Kind::Key) continue;
      bool seen = false;
      for (const auto& k : keys) seen = seen || SameFolded(k, lines_[i].name);
      if (!seen) keys.push_back(lines_[i].name);
    }
  }
  return keys;
}

std::vector<std::string> ProfileFile::Sections() const {
  std::vector<std::string> sections;
  for (const Line& line : lines_) {
    if (line.kind != Kind::Section) continue;
    bool seen = false;
    for (const auto& s : sections) seen = seen || SameFolded(s, line.name);
    if (!seen) sections.push_back(line.name);
  }
  return sections;
}

std::string ProfileFile::DefaultEnding() const {
  for (const Line& line : lines_)
    if (!line.ending.empty()) return line.ending;
  return "\n";
}

// Puts a line before index `at`, which may be lines_.size(). If the line above has no line end it
// is given one, or the two would run together in Contents(). Indexes from `at` on and references
// into lines_ no longer hold afterwards.
void ProfileFile::Insert(size_t at, const std::string& body) {
  std::string ending = DefaultEnding();
  if (at > 0 && lines_[at - 1].ending.empty()) lines_[at - 1].ending = ending;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Classify(body, ending));
}

// Looks through all sections of that name for the key before adding one, so that the line changed
// is the one Get reads.
bool ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = CleanName(section);
  key = CleanName(key);
  value = UpToBreak(value);
  if (!GoodSectionName(section) || !GoodKeyName(key)) return false;

  size_t first_header = lines_.size();
  for (size_t h = 0; h < lines_.size(); ++h) {
    if (lines_[h].kind != Kind::Section || !SameFolded(lines_[h].name, section)) continue;
    if (first_header == lines_.size()) first_header = h;
    size_t end = SectionEnd(h);
    for (size_t i = h + 1; i < end; ++i) {
      Line& line = lines_[i];
      if (line.kind != Kind::Key || !SameFolded(line.name, key)) continue;
      // What stands before value_at is unchanged, so the line's kind, name and value_at still hold
      // and it need not be classified again.
      line.body = line.body.substr(0, line.value_at) + std::string(value);
      return true;
    }
  }

  std::string key_line = std::string(key) + "=" + std::string(value);
  if (first_header < lines_.size()) {
    size_t at = first_header + 1;
    size_t end = SectionEnd(first_header);
    // Moves `at` past the last key line, so blank lines and comments that close the section stay
    // below the new key. With no key in the section it goes right under the header.
    for (size_t i = at; i < end; ++i)
      if (lines_[i].kind == Kind::Key) at = i + 1;
    Insert(at, key_line);
    return true;
  }
  if (!lines_.empty() && !Trim(lines_.back().body).empty()) Insert(lines_.size(), "");
  Insert(lines_.size(), "[" + std::string(section) + "]");
  Insert(lines_.size(), key_line);
  return true;
}

// Removes every matching line in every section of that name; otherwise a duplicate further down
// would become the value Get finds. Returns true also when nothing matched.
bool ProfileFile::DeleteKey(std::string_view section, std::string_view key) {
  section = CleanName(section);
  key = CleanName(key);
  if (!GoodSectionName(section) || !GoodKeyName(key)) return false;
  bool in_section = false;
  std::vector<Line> kept;
  for (Line& line : lines_) {
    if (line.kind == Kind::Section) in_section = SameFolded(line.name, section);
    if (in_section && line.kind == Kind::Key && SameFolded(line.name, key)) continue;
    kept.push_back(std::move(line));
  }
  lines_ = std::move(kept);
  return true;
}

// Takes the header and all lines up to the next header of another name, comments and blank lines
// included. Lines above the first header stay, as in_section starts false.
bool ProfileFile::DeleteSection(std::string_view section) {
  section = CleanName(section);
  if (!GoodSectionName(section)) return false;
  bool in_section = false;
  std::vector<Line> kept;
  for (Line& line : lines_) {
    if (line.kind == Kind::Section) in_section = SameFolded(line.name, section);
    if (!in_section) kept.push_back(std::move(line));
  }
  lines_ = std::move(kept);
  return true;
}

std::string ProfileFile::Contents() const {
  std::string text(byte_order_mark_ ? kByteOrderMark : std::string_view());
  for (const Line& line : lines_) {
    text += line.body;
    text += line.ending;
  }
  return text;
}

}  // namespace w16
