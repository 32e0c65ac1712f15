/*
 * Turns the font cache into tab-separated lines of text and back, compares its stamps with the
 * file system, and reads and writes the file itself. A reader goes from FontCachePath through
 * ReadFontCache and ParseFontCache to StampsCurrent, and the cache holds only if each step
 * succeeds. The line layout is kept in two places, SerializeFontCache and ParseFontCache, so the
 * two must change together. Both directions share one size bound, so a text too large to be read
 * back is not written either.
 */
#include "display/font_cache_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <string_view>

namespace w16 {
namespace {

// Compared whole with the first line of a file, so a new text here turns away files written in an
// older layout.
constexpr std::string_view kHeader = "clockwell font cache 1";
// Far above what a few fonts and their configuration take.
constexpr size_t kMaxFile = 1 << 20;

// Fields are written without escaping, so a tab or newline inside one would be read back as a
// further field or line.
bool Plain(const std::string& field) { return field.find_first_of("\t\n") == std::string::npos; }

// Empty fields are kept, and an empty line gives one empty field, so the caller may look at f[0]
// unchecked: "key" and a tab give "key" and "".
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    size_t tab = line.find('\t', from);
    out.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) return out;
    from = tab + 1;
  }
}

// The number must fill the field: "12x" stops the conversion at the x, short of the end, and
// fails, as does a value too large for T.
template <typename T>
bool Number(const std::string& s, T* v) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

int64_t Ns(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// Makes DIR and its missing parents, new ones private.
bool MakeDirs(const std::string& dir) {
  if (dir.empty()) return false;
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = dir.rfind('/');
  // Parents come first: for /a/b/c this call makes /a/b. The test for slash > 0 ends the recursion
  // below the root.
  if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash))) return false;
  // Another process may make the directory between the stat and this call, hence EEXIST counts as
  // success.
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

PathStamp StampOf(const std::string& path) {
  PathStamp s;
  s.path = path;
  struct stat st;
  // Any failure leaves the zeros and present false, so a path recorded as missing still matches
  // until something appears there.
  if (stat(path.c_str(), &st) != 0) return s;
  s.present = true;
  s.mtime_ns = Ns(st.st_mtim);
  s.ctime_ns = Ns(st.st_ctim);
  s.size = static_cast<int64_t>(st.st_size);
  s.inode = static_cast<uint64_t>(st.st_ino);
  return s;
}

std::string SerializeFontCache(const FontCacheData& d) {
  // An empty result means some field could not be written; a good one holds at least the header,
  // key and end lines.
  if (!Plain(d.key)) return std::string();
  std::string out = std::string(kHeader) + "\nkey\t" + d.key + "\n";
  for (const PathStamp& s : d.stamps) {
    if (!Plain(s.path)) return std::string();
    out += "stamp\t" + std::to_string(s.present ? 1 : 0) + "\t" + std::to_string(s.mtime_ns) + "\t" +
           std::to_string(s.ctime_ns) + "\t" + std::to_string(s.size) + "\t" + std::to_string(s.inode) + "\t" +
           s.path + "\n";
  }
  for (const auto& [request, match] : d.matches) {
    if (!Plain(request) || !Plain(match)) return std::string();
    out += "match\t" + request + "\t" + match + "\n";
  }
  for (const auto& [face, values] : d.metrics) {
    if (!Plain(face) || !Plain(values)) return std::string();
    out += "metrics\t" + face + "\t" + values + "\n";
  }
  // Lets the parser tell a whole file from one cut off exactly between two lines.
  return out + "end\n";
}

bool ParseFontCache(const std::string& text, FontCacheData* data) {
  // Filled apart from *data, which stays untouched when any line is refused.
  FontCacheData d;
  size_t at = 0;
  bool header = false, key = false, end = false;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos || end) return false;  // a cut line, or anything after the end
    std::string line = text.substr(at, nl - at);
    at = nl + 1;
    if (!header) {
      if (line != kHeader) return false;
      header = true;
      continue;
    }
    std::vector<std::string> f = Split(line);
    if (f[0] == "key" && f.size() == 2 && !key) {
      d.key = f[1];
      key = true;
    } else if (f[0] == "stamp" && f.size() == 7 && (f[1] == "0" || f[1] == "1") && !f[6].empty()) {
      PathStamp s;
      s.present = f[1] == "1";
      if (!Number(f[2], &s.mtime_ns) || !Number(f[3], &s.ctime_ns) || !Number(f[4], &s.size) ||
          !Number(f[5], &s.inode))
        return false;
      s.path = f[6];
      d.stamps.push_back(std::move(s));
    } else if (f[0] == "match" && f.size() == 3 && !f[1].empty() && !f[2].empty()) {
      d.matches.emplace_back(f[1], f[2]);
    } else if (f[0] == "metrics" && f.size() == 3) {
      d.metrics.emplace_back(f[1], f[2]);
    } else if (line == "end") {
      end = true;
    } else {
      return false;
    }
  }
  if (!end || !key) return false;
  *data = std::move(d);
  return true;
}

bool StampsCurrent(const FontCacheData& data) {
  // The first stamp that differs ends the check; a cache without stamps counts as current.
  for (const PathStamp& s : data.stamps)
    if (!(StampOf(s.path) == s)) return false;
  return true;
}

std::string FontCachePath() {
  const char* xdg = getenv("XDG_CACHE_HOME");
  // A relative value is to be ignored.
  if (xdg && xdg[0] == '/') return std::string(xdg, strlen(xdg)) + "/clockwell/fonts";
  const char* home = getenv("HOME");
  if (home && home[0] == '/') return std::string(home, strlen(home)) + "/.cache/clockwell/fonts";
  return std::string();
}

bool ReadFontCache(const std::string& path, std::string* text) {
  if (path.empty()) return false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st;
  // Asked of the open descriptor, so the type and size belong to the very file that is read below.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= kMaxFile;
  std::string out;
  if (ok) {
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
      ssize_t n = read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      // A file that shrank since fstat ends here with got short of the size, and the read fails.
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ok = got == out.size();
  }
  close(fd);
  if (ok) *text = std::move(out);
  return ok;
}

bool WriteFontCache(const std::string& path, const std::string& text) {
  size_t slash = path.rfind('/');
  if (path.empty() || slash == std::string::npos || text.size() > kMaxFile) return false;
  if (!MakeDirs(path.substr(0, slash))) return false;
  std::string tmp = path + ".XXXXXX";
  // Replaces the X's in tmp itself, so the later rename and unlink name the file really made.
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  size_t put = 0;
  while (put < text.size()) {
    ssize_t n = write(fd, text.data() + put, text.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    put += static_cast<size_t>(n);
  }
  bool ok = put == text.size();
  // close comes first in the expression so that it runs even after a short write; its own failure
  // also keeps the old file in place.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(tmp.c_str());
  return ok;
}

}  // namespace w16
