// The local files the lookups read (a services or hosts file, the system's
// own, nsswitch.conf) are data from outside: only regular files, only so
// much of them, overlong lines skipped, anything after "#" a comment.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace w16::sock {

constexpr size_t kMaxFileBytes = 1 << 20;
constexpr size_t kMaxLineBytes = 1024;

bool ReadTextFile(const std::string& path, std::string* text);

// Whether `needle` stands in `hay`, letter case folded when `fold_case`.
inline bool HoldsText(std::string_view hay, std::string_view needle, bool fold_case) {
  if (!fold_case) return hay.find(needle) != std::string_view::npos;
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), same) != hay.end();
}

// Calls `fn` with the blank-separated words of each line that has any,
// without its comment, until `fn` returns true. A lookup names the word it
// looks for as `needle`: a line without it cannot match and is passed over
// unsplit, since most of a system file is other entries.
template <typename Fn>
void ForEachLine(const std::string& text, Fn fn, std::string_view needle = {}, bool fold_case = false) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    if (end - pos <= kMaxLineBytes && HoldsText(std::string_view(text).substr(pos, end - pos), needle, fold_case)) {
      std::string line = text.substr(pos, end - pos);
      line = line.substr(0, line.find('#'));
      std::vector<std::string> words;
      // strchr would find a NUL byte in its own terminator: test blanks
      // one by one, so a NUL stays part of its word.
      auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
      size_t i = 0;
      while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
      }
      if (!words.empty() && fn(words)) return;
    }
    pos = end + 1;
  }
}

}  // namespace w16::sock
