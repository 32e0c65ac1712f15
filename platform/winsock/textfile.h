// The local files the lookups read (a services or hosts file, the system's
// own, nsswitch.conf) are data from outside: only regular files, only so
// much of them, overlong lines skipped, anything after "#" a comment.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/codepage.h"

namespace w16::sock {

constexpr size_t kMaxFileBytes = 1 << 20;
constexpr size_t kMaxLineBytes = 1024;

bool ReadTextFile(const std::string& path, std::string* text);

// Whether `needle` stands in `hay`, letter case folded when `fold_case`.
inline bool HoldsText(std::string_view hay, std::string_view needle, bool fold_case) {
  if (!fold_case) return hay.find(needle) != std::string_view::npos;
  auto same = [](char a, char b) { return FoldAscii(a) == FoldAscii(b); };
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), same) != hay.end();
}

// One line of a local file: gives `fn` its blank-separated words, without its
// comment, when it has any; true when `fn` asks to stop. A lookup names the
// word it looks for as `needle`: a line without it cannot match and is
// passed over unsplit, since most of a system file is other entries.
template <typename Fn>
bool VisitLine(std::string_view text, Fn& fn, std::string_view needle, bool fold_case) {
  if (text.size() > kMaxLineBytes || !HoldsText(text, needle, fold_case)) return false;
  std::string_view line = text.substr(0, text.find('#'));
  std::vector<std::string> words;
  // strchr would find a NUL byte in its own terminator: test blanks
  // one by one, so a NUL stays part of its word.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !blank(line[i])) ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return !words.empty() && fn(words);
}

// Calls `fn` with the words of each line of `text` that has any, until `fn`
// returns true.
template <typename Fn>
void ForEachLine(const std::string& text, Fn fn, std::string_view needle = {}, bool fold_case = false) {
  std::string_view rest(text);
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    if (end == std::string_view::npos) end = rest.size();
    if (VisitLine(rest.substr(0, end), fn, needle, fold_case)) return;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
}

// The lines of a file, read a piece at a time, so that a lookup that finds
// its entry early reads no further and a long hosts file never stands in
// memory whole. It gives the lines ForEachLine would visit in the file's
// first kMaxFileBytes: a longer line than kMaxLineBytes is passed over, a
// last line without its newline still comes.
class LineReader {
 public:
  explicit LineReader(const std::string& path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // False when there is no regular file to read.
  bool ok() const { return fd_ >= 0; }
  // The next line no longer than kMaxLineBytes, without its newline, valid
  // until the next call. False at the end.
  bool Next(std::string_view* line);

 private:
  static constexpr size_t kPiece = 4096;
  bool Fill();

  int fd_ = -1;
  size_t size_seen_ = 0;  // the file's size as fstat saw it
  size_t total_ = 0;      // bytes read so far
  bool end_ = false;
  bool skipping_ = false;  // within a line already too long
  std::unique_ptr<char[]> buf_;
  size_t start_ = 0, stop_ = 0;
};

// ForEachLine over the file at `path`; false when there is none to read.
template <typename Fn>
bool ForEachFileLine(const std::string& path, Fn fn, std::string_view needle = {}, bool fold_case = false) {
  LineReader reader(path);
  if (!reader.ok()) return false;
  std::string_view line;
  while (reader.Next(&line))
    if (VisitLine(line, fn, needle, fold_case)) break;
  return true;
}

}  // namespace w16::sock
