// The file behind the FLTK display's font cache: what the last run matched
// for each font it asked for, the metrics it measured, and the stamps
// (modification and change times, size, inode) of every file and directory
// the font configuration was read from, so that a changed configuration is
// noticed at the next start. The program reads it before it loads the
// display (font_preload.h); the display module checks it against the
// display and writes it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace w16 {

struct PathStamp {
  std::string path;
  bool present = false;
  int64_t mtime_ns = 0;
  int64_t ctime_ns = 0;
  int64_t size = 0;
  uint64_t inode = 0;
  bool operator==(const PathStamp&) const = default;
};

// The stamp of a path as it is now; a missing path has present false.
PathStamp StampOf(const std::string& path);

struct FontCacheData {
  // What else the matches depend on (environment, display defaults).
  std::string key;
  std::vector<PathStamp> stamps;
  // The request pattern and the pattern it matched, both in the font
  // library's text form.
  std::vector<std::pair<std::string, std::string>> matches;
  // "FONT SIZE" and the metrics measured for it, as numbers in text.
  std::vector<std::pair<std::string, std::string>> metrics;
  bool operator==(const FontCacheData&) const = default;
};

std::string SerializeFontCache(const FontCacheData& data);
// False for anything that is not a whole cache file of this version.
bool ParseFontCache(const std::string& text, FontCacheData* data);
// Whether every stamp still holds.
bool StampsCurrent(const FontCacheData& data);

// $XDG_CACHE_HOME/clockwell/fonts, or ~/.cache/clockwell/fonts; empty when
// neither names an absolute directory.
std::string FontCachePath();
// The file's text, at most a bound's worth; false when it cannot be read.
bool ReadFontCache(const std::string& path, std::string* text);
// Writes the whole text beside the file and renames it over the file, so a
// reader sees the old file or the new one; the directories are made
// private (0700) where missing, the file 0600.
bool WriteFontCache(const std::string& path, const std::string& text);

}  // namespace w16
