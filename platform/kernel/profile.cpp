// Private profile files: where they live, how they are read and how a write
// replaces one without ever leaving it half written.
//
// - A file named by the program lives in the profile directory:
//   $CLOCKWELL_PROFILE_DIR, else $XDG_CONFIG_HOME/clockwell (an absolute
//   one), else ~/.config/clockwell. Only the name's last path component is
//   used, so no name reaches outside that directory.
// - Every call reads the file afresh: several copies of the program share it,
//   and the last write of a key wins.
// - A write reads, changes and replaces the file while holding an exclusive
//   lock on the directory, so two copies writing at once both keep their
//   keys. The new text goes to a temporary file in the same directory, which
//   is synced and renamed over the old one: a crash leaves the old file or
//   the new one, never a part of either; the next write clears away the
//   temporary file such a crash left.
// - GetPrivateProfileInt takes leading blanks, an optional sign and decimal
//   digits; a value without digits gives 0, a missing key the default. The
//   result is the number's low 16 bits, which the caller reads as signed:
//   "70000" gives 4464, "65535" gives -1.
// - Files over kMaxFileBytes are read only up to that size and never written,
//   since a write could not keep their lines.

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/profile_file.h"
#include "w16api.h"

namespace w16 {

namespace {

constexpr size_t kMaxFileBytes = 4u << 20;

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Reset(); }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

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

struct FileText {
  bool exists = false;
  bool failed = false;  // there, but not readable: a write must not replace it
  bool whole = true;    // false when the file is over the size limit
  std::string text;
};

// A read counts a file it cannot read as absent; a write refuses it.
FileText ReadText(const std::string& path) {
  FileText result;
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) {
    result.failed = errno != ENOENT;
    return result;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.text.clear();
      result.failed = true;
      return result;
    }
    if (n == 0) break;
    size_t room = kMaxFileBytes - result.text.size();
    if (static_cast<size_t>(n) > room) {
      result.text.append(buf, room);
      result.whole = false;
      break;
    }
    result.text.append(buf, static_cast<size_t>(n));
  }
  result.exists = true;
  return result;
}

// Creates the directory and its missing parents, each mode 0700.
bool MakeDirectories(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(dir.substr(0, slash))) return false;
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Serialises the read, change and replace of every writer in the directory.
// Where the file system has no such locks the write goes ahead without one.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!fd_.ok()) return;
    int r;
    while ((r = ::flock(fd_.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    held_ = r == 0;
  }
  int fd() const { return fd_.get(); }
  bool held() const { return held_; }

 private:
  Descriptor fd_;  // closing it drops the lock
  bool held_ = false;
};

// Removes the temporary files that writers killed mid-write left for `name`.
// Only with the lock held: every live writer holds it while its temporary
// file exists, so any such file found then is a dead writer's.
void RemoveStaleTemporaries(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const std::string prefix = "." + name + ".";
  while (const dirent* e = ::readdir(d)) {
    std::string_view entry = e->d_name;
    if (entry.size() == prefix.size() + 6 && entry.substr(0, prefix.size()) == prefix)
      ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The file a write replaces: a symbolic link's target, so a linked profile
// stays linked.
std::string ReplacedPath(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char real[PATH_MAX];
  if (!::realpath(path.c_str(), real)) return path;
  return real;
}

bool ReplaceFile(const std::string& path, const std::string& text, int dir_fd) {
  std::string target = ReplacedPath(path);
  size_t slash = target.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = dir + "/." + base + ".XXXXXX";

  Descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd.ok()) return false;
  struct stat old;
  bool ok = true;
  if (::stat(target.c_str(), &old) == 0) ok = ::fchmod(fd.get(), old.st_mode & 07777) == 0;
  ok = ok && WriteAll(fd.get(), text) && ::fsync(fd.get()) == 0;
  ok = ::close(fd.Release()) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  if (dir_fd >= 0) ::fsync(dir_fd);
  return true;
}

template <typename Change>
BOOL ChangeProfile(LPCSTR file, Change change) {
  auto where = Locate(file);
  if (!where || !MakeDirectories(where->dir)) return FALSE;
  DirectoryLock lock(where->dir);
  if (lock.held()) RemoveStaleTemporaries(where->dir, where->name);
  FileText old = ReadText(where->Path());
  if (old.failed || !old.whole) return FALSE;
  ProfileFile profile(old.text);
  if (!change(profile)) return FALSE;
  std::string text = profile.Contents();
  if (old.exists && text == old.text) return TRUE;
  if (!old.exists && text.empty()) return TRUE;  // deleting from no file
  return ReplaceFile(where->Path(), text, lock.fd()) ? TRUE : FALSE;
}

std::optional<ProfileFile> ReadProfile(LPCSTR file) {
  auto where = Locate(file);
  if (!where) return std::nullopt;
  FileText text = ReadText(where->Path());
  if (!text.exists) return std::nullopt;
  return ProfileFile(text.text);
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
  // All three null asks to flush a cache; there is none.
  if (!section) return (!key && !value) ? TRUE : FALSE;
  return w16::ChangeProfile(file, [&](w16::ProfileFile& profile) {
    if (!key) return profile.DeleteSection(section);
    if (!value) return profile.DeleteKey(section, key);
    return profile.Set(section, key, value);
  });
}
