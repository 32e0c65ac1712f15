// Private profile files: where they live and how the calls reach them.
//
// - A file named by the program lives in the profile directory:
//   $CLOCKWELL_PROFILE_DIR, else $XDG_CONFIG_HOME/clockwell (an absolute
//   one), else ~/.config/clockwell. Only the name's last path component is
//   used, so no name reaches outside that directory.
// - Several copies of the program share the file and the last write of a key
//   wins: a read sees every change made on disk, by whichever process. The
//   parsed file is kept between calls only while the file is provably the
//   same (profile_cache.h); writes go to disk at once (profile_write.h).
// - GetPrivateProfileInt takes leading blanks, an optional sign and decimal
//   digits; a value without digits gives 0, a missing key the default. The
//   result is the number's low 16 bits, which the caller reads as signed:
//   "70000" gives 4464, "65535" gives -1.
// - Reading what is not a regular file (a device, FIFO, socket, directory)
//   gives the defaults; writing it fails.
// - A write that fails says why on standard error, as
//   "PROGRAM: cannot write PATH: REASON", once: the same failure of the same
//   file is not repeated until a write of it succeeds. The calls' results
//   are often ignored, and a lost setting should not go unnoticed.

#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/profile_cache.h"
#include "kernel/profile_file.h"
#include "kernel/profile_write.h"
#include "w16api.h"

namespace w16 {

namespace {

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  struct passwd pw;
  struct passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) return found->pw_dir;
  return std::string();
}

// Empty when no directory can be named.
std::string ProfileDirectory() {
  if (const char* dir = std::getenv("CLOCKWELL_PROFILE_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/clockwell";
  std::string home = HomeDirectory();
  return home.empty() ? std::string() : home + "/.config/clockwell";
}

// The name's last component; nothing for a name that names no file.
std::optional<std::string> SafeName(LPCSTR file) {
  if (!file) return std::nullopt;
  std::string name = file;
  size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

struct Location {
  std::string dir;
  std::string name;
  std::string Path() const { return dir + "/" + name; }
};

std::optional<Location> Locate(LPCSTR file) {
  auto name = SafeName(file);
  std::string dir = ProfileDirectory();
  if (!name || dir.empty()) return std::nullopt;
  return Location{dir, *name};
}

// Remembers the failure said last, so that the six refused writes of one
// Setup make one line.
class FailureReport {
 public:
  void Failed(const std::string& path, const std::string& reason) {
    std::string line = std::string(program_invocation_short_name) + ": cannot write " + path + ": " + reason + "\n";
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (line == last_) return;
      last_ = line;
    }
    // One write, so that lines of two threads never mix.
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
  }
  void Written(const std::string& path) {
    std::lock_guard<std::mutex> hold(mutex_);
    const std::string prefix = std::string(program_invocation_short_name) + ": cannot write " + path + ": ";
    if (last_.compare(0, prefix.size(), prefix) == 0) last_.clear();
  }

 private:
  std::mutex mutex_;
  std::string last_;
};

FailureReport& Report() {
  static FailureReport report;
  return report;
}

BOOL ChangeProfile(LPCSTR file, const std::function<bool(ProfileFile&)>& change) {
  auto where = Locate(file);
  if (!where) return FALSE;
  const std::string path = where->Path();
  WriteOutcome outcome = WriteProfileChange(where->dir, where->name, change);
  ForgetProfileFiles();
  switch (outcome.result) {
    case WriteOutcome::Result::Written:
      Report().Written(path);
      return TRUE;
    case WriteOutcome::Result::Failed:
      Report().Failed(path, outcome.reason);
      return FALSE;
    case WriteOutcome::Result::Refused:
      break;
  }
  return FALSE;
}

std::shared_ptr<const ProfileFile> ReadProfile(LPCSTR file) {
  auto where = Locate(file);
  if (!where) return nullptr;
  return ReadProfileFile(where->Path());
}

// Copies `text` cut to the buffer; returns the count copied.
int CopyOut(const std::string& text, LPSTR out, int size) {
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

// A list of names, each ended by a NUL and the list by one more. One that
// does not fit is cut and still ends in two NULs; the count is then size - 2.
int CopyList(const std::vector<std::string>& names, LPSTR out, int size) {
  std::string list;
  for (const auto& name : names) {
    list += name;
    list += '\0';
  }
  if (list.size() + 1 <= static_cast<size_t>(size)) {
    std::memcpy(out, list.data(), list.size());
    out[list.size()] = '\0';
    return static_cast<int>(list.size());
  }
  if (size < 2) {
    out[0] = '\0';
    return 0;
  }
  std::memcpy(out, list.data(), static_cast<size_t>(size - 2));
  out[size - 2] = '\0';
  out[size - 1] = '\0';
  return size - 2;
}

// Leading blanks, an optional sign, decimal digits; the low 16 bits of the
// result, so any overflow wraps the way the 16-bit value would.
UINT ParseInt16(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  uint32_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<uint32_t>(*p - '0');
  if (negative) value = 0u - value;
  return static_cast<UINT>(value & 0xFFFF);
}

}  // namespace

}  // namespace w16

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
  UINT fallback = static_cast<UINT>(def);
  if (!section || !key) return fallback;
  auto profile = w16::ReadProfile(file);
  if (!profile) return fallback;
  auto value = profile->Get(section, key);
  return value ? w16::ParseInt16(*value) : fallback;
}

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, int size, LPCSTR file) {
  if (!out || size <= 0) return 0;
  auto profile = w16::ReadProfile(file);
  if (!section) return w16::CopyList(profile ? profile->Sections() : std::vector<std::string>{}, out, size);
  if (!key) return w16::CopyList(profile ? profile->Keys(section) : std::vector<std::string>{}, out, size);
  if (profile) {
    if (auto value = profile->Get(section, key)) return w16::CopyOut(*value, out, size);
  }
  // Trailing blanks of the default go, as with the Windows function.
  std::string fallback = def ? def : "";
  while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t')) fallback.pop_back();
  return w16::CopyOut(fallback, out, size);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  // All three null asks to flush a cache: what is kept is never stale.
  if (!section) return (!key && !value) ? TRUE : FALSE;
  return w16::ChangeProfile(file, [&](w16::ProfileFile& profile) {
    if (!key) return profile.DeleteSection(section);
    if (!value) return profile.DeleteKey(section, key);
    return profile.Set(section, key, value);
  });
}
