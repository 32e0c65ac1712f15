#include "kernel/profile_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "kernel/profile_disk.h"

namespace w16 {

namespace {

using Result = WriteOutcome::Result;

WriteOutcome Failed(std::string reason) { return WriteOutcome{Result::Failed, std::move(reason)}; }
WriteOutcome FailedWith(int error) { return Failed(std::strerror(error)); }

// Serialises the read, change and write of every writer in the directory.
// Where the file system has no such locks the write goes ahead without one.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!fd_.ok()) return;
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    std::chrono::milliseconds pause{1};
    for (;;) {
      if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return;
      }
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return;
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) {
        busy_ = true;
        return;
      }
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, left));
      pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
  }
  int fd() const { return fd_.get(); }
  bool held() const { return held_; }
  bool busy() const { return busy_; }

 private:
  Descriptor fd_;  // closing it drops the lock
  bool held_ = false;
  bool busy_ = false;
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

// False with errno set when not every byte went down.
bool WriteAt(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

struct Target {
  std::string path;  // the file itself: no link in its last component
  std::string dir;
  std::string name;
};

Target Split(std::string path) {
  size_t slash = path.find_last_of('/');
  Target t;
  t.dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  t.name = slash == std::string::npos ? path : path.substr(slash + 1);
  t.path = std::move(path);
  return t;
}

// Overwrites the file where it is: its inode, links, owner and mode stay.
// The new text goes down in full and is synced before the old text's tail is
// cut, so a crash can leave only a left-over tail behind the new text.
WriteOutcome RewriteInPlace(const Target& t, const DiskText& old, const std::string& text) {
  Descriptor fd(::open(t.path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.ok()) return FailedWith(errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return FailedWith(errno);
  if (!S_ISREG(st.st_mode) || st.st_dev != old.st.st_dev || st.st_ino != old.st.st_ino)
    return Failed("the file was replaced while it was being written");
  if (!WriteAt(fd.get(), text) || ::fsync(fd.get()) != 0) {
    const int error = errno;
    // Put the old text back where the new one did not fit: it fitted before.
    if (WriteAt(fd.get(), old.text)) {
      if (::ftruncate(fd.get(), static_cast<off_t>(old.text.size())) == 0) ::fsync(fd.get());
    }
    return FailedWith(error);
  }
  if (text.size() < old.text.size()) {
    if (::ftruncate(fd.get(), static_cast<off_t>(text.size())) != 0 || ::fsync(fd.get()) != 0)
      return FailedWith(errno);
  }
  return WriteOutcome{};
}

struct Replaced {
  bool done = false;
  bool in_place_instead = false;  // renaming would not do, rewriting in place may
  int error = 0;
};

Replaced Fallback(int error) { return Replaced{false, true, error}; }

Replaced ReplaceByRename(const Target& t, const struct stat* old, const std::string& text, int dir_fd) {
  std::string temp = t.dir + "/." + t.name + ".XXXXXX";
  Descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd.ok()) {
    const int error = errno;
    if (error == EACCES || error == EPERM) return Fallback(error);
    return Replaced{false, false, error};
  }
  auto abandon = [&](int error, bool in_place) {
    fd.Reset();
    ::unlink(temp.c_str());
    return Replaced{false, in_place, error};
  };
  if (old) {
    struct stat mine;
    if (::fstat(fd.get(), &mine) != 0) return abandon(errno, false);
    // Owner before mode: a change of owner clears the set-id bits.
    if ((mine.st_uid != old->st_uid || mine.st_gid != old->st_gid) && ::fchown(fd.get(), old->st_uid, old->st_gid) != 0)
      return abandon(errno, true);
    if (::fchmod(fd.get(), old->st_mode & 07777) != 0) return abandon(errno, false);
  }
  if (!WriteAt(fd.get(), text) || ::fsync(fd.get()) != 0) return abandon(errno, false);
  if (::close(fd.Release()) != 0) return abandon(errno, false);
  if (::rename(temp.c_str(), t.path.c_str()) != 0) {
    const int error = errno;
    // A sticky directory lets only the file's owner replace it.
    return abandon(error, error == EACCES || error == EPERM);
  }
  if (dir_fd >= 0) ::fsync(dir_fd);
  return Replaced{true, false, 0};
}

}  // namespace

WriteOutcome WriteProfileChange(const std::string& path, const std::function<bool(ProfileFile&)>& change) {
  // A link's target is what gets written, so a linked profile stays linked.
  std::string file = path;
  struct stat link;
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char real[PATH_MAX];
    if (!::realpath(path.c_str(), real)) {
      if (errno == ENOENT) return Failed("it is a link to a file that does not exist");
      return FailedWith(errno);
    }
    file = real;
  }
  const Target target = Split(file);

  DirectoryLock lock(target.dir);
  if (lock.busy()) return Failed("another process holds the lock on " + target.dir);
  if (lock.held()) RemoveStaleTemporaries(target.dir, target.name);

  DiskText old = ReadDiskText(target.path);
  switch (old.state) {
    case DiskText::State::NotRegular:
      return Failed("not a regular file");
    case DiskText::State::Unreadable:
      return FailedWith(old.error);
    case DiskText::State::Absent:
    case DiskText::State::Read:
      break;
  }
  if (!old.whole) return Failed("the file is larger than 4 MiB");
  const bool exists = old.state == DiskText::State::Read;
  if (exists) {
    if ((old.st.st_mode & 0222) == 0) return Failed("the file is read-only");
    if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) return FailedWith(errno);
  }

  ProfileFile profile(old.text);
  if (!change(profile)) return WriteOutcome{Result::Refused, {}};
  const std::string text = profile.Contents();
  if (exists ? text == old.text : text.empty()) return WriteOutcome{};

  // Every link has to see the change.
  if (exists && old.st.st_nlink > 1) return RewriteInPlace(target, old, text);
  Replaced replaced = ReplaceByRename(target, exists ? &old.st : nullptr, text, lock.fd());
  if (replaced.done) return WriteOutcome{};
  if (replaced.in_place_instead && exists) return RewriteInPlace(target, old, text);
  return FailedWith(replaced.error);
}

}  // namespace w16
