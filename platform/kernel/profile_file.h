// The text of a private profile file: "[section]" headers and "key=value"
// lines, kept line by line as they were read so that a change touches only
// its own line and every other byte of the file stays as it was.
//
// Reading rules:
// - A line is a section header when, after leading blanks, it starts with '['
//   and holds a ']'; the name is what lies between, without blanks around it.
// - A line is a key line when it is inside a section, does not start with ';'
//   (a comment) and holds '='; the key is the text before the first '=', the
//   value the text after it, both without blanks around them. A value in a
//   pair of matching quotes (' or ") loses them. A value ends at the first CR
//   or NUL byte. Any other line is kept and otherwise ignored.
// - Section and key names match without regard to ASCII case. A section that
//   appears twice is read as one: the first key line found wins.
// - Line ends may be LF or CR LF; the last line need not have one.
// - A UTF-8 byte order mark at the start (what some editors put there) is not
//   part of the first line, and Contents() puts it back.
//
// Writing rules:
// - Names and values are cut at their first line break, so a write can never
//   add a line of its own choosing. Names that would read back differently
//   (empty, a key holding '=' or starting with ';' or '[', a section holding
//   ']') are refused.
// - Changing a key rewrites only the value part of its line, keeping what
//   precedes it ("Key = " stays "Key = "). A new key goes after the last key
//   line of its section, a new section at the end of the file after a blank
//   line. New lines take the line end the file already uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace w16 {

class ProfileFile {
 public:
  explicit ProfileFile(std::string_view contents);

  // The value of `key` in `section`, or nothing when either is absent.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // The keys of a section and the sections of the file, first spelling of
  // each, in file order.
  std::vector<std::string> Keys(std::string_view section) const;
  std::vector<std::string> Sections() const;

  // Each returns false, leaving the text as it was, when a name is refused.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);

  std::string Contents() const;

 private:
  enum class Kind { Other, Section, Key };
  struct Line {
    std::string body;    // without its line end
    std::string ending;  // "\n", "\r\n" or "" for a last line without one
    Kind kind = Kind::Other;
    std::string name;    // section or key name, trimmed
    size_t value_at = 0; // for a key line: where the value part starts in body
  };

  static Line Classify(std::string body, std::string ending);
  std::string DefaultEnding() const;
  void Insert(size_t at, const std::string& body);
  // Index one past the last line of the section whose header is at `header`.
  size_t SectionEnd(size_t header) const;

  std::vector<Line> lines_;
  bool byte_order_mark_ = false;
};

}  // namespace w16
