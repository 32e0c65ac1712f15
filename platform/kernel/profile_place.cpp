/*
 * Walks from the root or the working directory to the directory that will hold the file, keeping a
 * descriptor of where it stands, and returns that directory opened with the file's final name.
 * Start sets the starting point, Enter goes down through the directories, and Settle checks the
 * last one and follows links of the file itself, going back to Start and Enter for their targets.
 * The steps run in that order and each stops at the first failure, whose reason is left in
 * refusal.
 */
#include "kernel/profile_place.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>

namespace w16 {

namespace {

// A link chain longer than the kernel's own limit is a loop.
constexpr int kMaxLinks = 40;

// The lookup returns 0 with `found` null for an unknown uid, so both are tested. The name lies in
// buf and is copied out before the return. Gives "NAME (uid 1000)", or "uid 1000" alone.
std::string UserName(uid_t uid) {
  struct passwd pw;
  struct passwd* found = nullptr;
  char buf[4096];
  std::string id = "uid " + std::to_string(uid);
  if (getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name)
    return std::string(found->pw_name) + " (" + id + ")";
  return id;
}

bool Trusted(uid_t owner) { return owner == 0 || owner == geteuid(); }

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// "/a//./b/" gives a and b. The leading slash is lost, so callers look at the path itself to see
// whether it is absolute. ".." is kept and opened like any name, so it means the parent of the
// directory really reached.
std::deque<std::string> Components(const std::string& path) {
  std::deque<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(at, slash - at);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    at = slash + 1;
  }
  return parts;
}

class Walker {
 public:
  explicit Walker(WritePlace& place) : place_(place) {}

  // Starts at the root or the working directory, as `path` says.
  bool Start(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    // O_PATH gives a handle to walk from without needing read permission on the directory.
    cur_ = Descriptor(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    shown_ = absolute ? "/" : "";
    if (!cur_.ok()) return Fail(std::strerror(errno));
    return true;
  }

  // Enters each directory of `parts`, following links; makes what is missing
  // when `make`, else refuses.
  bool Enter(std::deque<std::string> parts, bool make) {
    while (!parts.empty()) {
      std::string part = std::move(parts.front());
      parts.pop_front();
      const std::string shown = Join(shown_, part);
      // O_PATH with O_NOFOLLOW opens a link itself instead of failing, so the owner check and the
      // reading of its target both apply to this one object.
      Descriptor next(::openat(cur_.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      if (!next.ok() && errno == ENOENT) {
        // Only Settle passes make as false, for the directories of a file link's target, hence the
        // wording.
        if (!make) return Fail("it is a link to a file that does not exist");
        // EEXIST means someone else made the entry in the meantime; it is opened and examined
        // below like any other.
        if (::mkdirat(cur_.get(), part.c_str(), 0700) != 0 && errno != EEXIST)
          return Fail("cannot make the directory: " + std::string(std::strerror(errno)));
        next = Descriptor(::openat(cur_.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      }
      struct stat st;
      if (!next.ok() || ::fstat(next.get(), &st) != 0) return Fail(std::strerror(errno));
      if (S_ISLNK(st.st_mode)) {
        std::string target;
        if (!ReadLink(next, st, shown, &target)) return false;
        std::deque<std::string> more = Components(target);
        // The target's parts go ahead of what is left: with a linked to x/y, the rest of a/b
        // becomes x, y, b. cur_ has not moved, so a relative target starts from the link's
        // directory; an absolute one starts over at the root.
        parts.insert(parts.begin(), more.begin(), more.end());
        if (!target.empty() && target[0] == '/' && !Start(target)) return false;
        continue;
      }
      if (!S_ISDIR(st.st_mode)) return Fail(shown + " is not a directory");
      cur_ = Descriptor(next.Release());
      shown_ = shown;
    }
    return true;
  }

  // Finds the file `name` in the current directory, following a link to it;
  // fills the place.
  bool Settle(std::string name) {
    for (;;) {
      // Repeated in each round, since a link may have led to another directory. The `shared` it
      // leaves is that of the last one.
      if (!CheckDirectory()) return false;
      const std::string shown = Join(shown_, name);
      Descriptor entry(::openat(cur_.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat st;
      if (!entry.ok()) {
        if (errno != ENOENT) return Fail(std::strerror(errno));
        // A missing file is fine when it is the name asked for, as the write will create it, but
        // not when a link led here.
        if (via_link_) return Fail("it is a link to a file that does not exist");
        break;
      }
      if (::fstat(entry.get(), &st) != 0) return Fail(std::strerror(errno));
      if (!S_ISLNK(st.st_mode)) break;
      std::string target;
      if (!ReadLink(entry, st, shown, &target)) return false;
      via_link_ = true;
      std::deque<std::string> parts = Components(target);
      if (parts.empty()) return Fail(shown + " is a link to no file");
      // The target "../x/app.ini" leaves app.ini as the name to look for and enters ".." and x.
      name = parts.back();
      parts.pop_back();
      if (!target.empty() && target[0] == '/' && !Start(target)) return false;
      if (!Enter(std::move(parts), false)) return false;
    }
    // The walk's handle is O_PATH and cannot be read from. Opening "." through it gives a readable
    // descriptor of the same directory without resolving the path again.
    place_.dir = Descriptor(::openat(cur_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!place_.dir.ok()) return Fail(std::strerror(errno));
    place_.dir_path = shown_.empty() ? "." : shown_;
    place_.name = name;
    return true;
  }

 private:
  bool Fail(std::string why) {
    if (place_.refusal.empty()) place_.refusal = std::move(why);
    return false;
  }

  bool ReadLink(const Descriptor& link, const struct stat& st, const std::string& shown, std::string* target) {
    if (!Trusted(st.st_uid)) return Fail(shown + " is a link that belongs to " + UserName(st.st_uid) + ", not followed");
    if (++links_ > kMaxLinks) return Fail(std::strerror(ELOOP));
    char buf[PATH_MAX];
    ssize_t n = ::readlinkat(link.get(), "", buf, sizeof buf);
    if (n < 0) return Fail(std::strerror(errno));
    // readlinkat cuts a long target without an error, so a full buffer may hold only part of it
    // and is refused.
    if (static_cast<size_t>(n) >= sizeof buf) return Fail(std::strerror(ENAMETOOLONG));
    target->assign(buf, static_cast<size_t>(n));
    // A relative target is read from the link's own directory, where the
    // walk stands.
    return true;
  }

  // Mode 0755 passes, 1777 passes with `shared` set, and 0777 is refused: without the sticky bit
  // others could rename or remove the file.
  bool CheckDirectory() {
    struct stat st;
    if (::fstat(cur_.get(), &st) != 0) return Fail(std::strerror(errno));
    const std::string shown = shown_.empty() ? "." : shown_;
    if (!Trusted(st.st_uid)) return Fail("the directory " + shown + " belongs to " + UserName(st.st_uid));
    const bool others_write = (st.st_mode & S_IWOTH) != 0;
    if (others_write && !(st.st_mode & S_ISVTX)) return Fail("the directory " + shown + " is writable by others");
    place_.shared = others_write;
    return true;
  }

  WritePlace& place_;
  Descriptor cur_;
  // Path text for messages, empty for the working directory; files are opened through cur_ and not
  // by this.
  std::string shown_;
  // Counted over the whole walk and not reset by Start, so links that lead back to each other come
  // to an end.
  int links_ = 0;
  bool via_link_ = false;
};

}  // namespace

WritePlace FindWritePlace(const std::string& dir, const std::string& name) {
  WritePlace place;
  Walker walk(place);
  // The result of Settle can be dropped, because each failure has already put its reason in
  // place.refusal.
  if (walk.Start(dir) && walk.Enter(Components(dir), true)) walk.Settle(name);
  return place;
}

}  // namespace w16
