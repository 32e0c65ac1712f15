// The local files the lookups read (a services or hosts file, the system's
// own, nsswitch.conf) are data from outside: only regular files, only so
// much of them, overlong lines skipped, anything after "#" a comment.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace w16::sock {

constexpr size_t kMaxFileBytes = 1 << 20;
constexpr size_t kMaxLineBytes = 1024;

bool ReadTextFile(const std::string& path, std::string* text);

// Calls `fn` with the blank-separated words of each line that has any,
// without its comment, until `fn` returns true.
template <typename Fn>
void ForEachLine(const std::string& text, Fn fn) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    if (end - pos <= kMaxLineBytes) {
      std::string line = text.substr(pos, end - pos);
      line = line.substr(0, line.find('#'));
      std::vector<std::string> words;
      size_t i = 0;
      while (i < line.size()) {
        while (i < line.size() && std::strchr(" \t\r\f\v", line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !std::strchr(" \t\r\f\v", line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
      }
      if (!words.empty() && fn(words)) return;
    }
    pos = end + 1;
  }
}

}  // namespace w16::sock
