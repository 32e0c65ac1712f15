#include "kernel/profile_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "kernel/profile_disk.h"
#include "kernel/profile_place.h"

namespace w16 {

namespace {

using Result = WriteOutcome::Result;

WriteOutcome Failed(std::string reason) { return WriteOutcome{Result::Failed, std::move(reason)}; }
WriteOutcome FailedWith(int error) { return Failed(std::strerror(error)); }

// `text` made `length` bytes long, where it is shorter, by a tail that
// reads as no key: a line end where the text's last line has none, then a
// comment line of blanks (or bare line ends, where only one or two bytes are
// left).
std::string PaddedTo(const std::string& text, size_t length) {
  std::string padded = text;
  if (padded.size() >= length) return padded;
  if (!padded.empty() && padded.back() != '\n') padded += '\n';
  const size_t left = length - std::min(length, padded.size());
  if (left >= 3) padded += ';' + std::string(left - 2, ' ') + '\n';
  else padded += std::string(left, '\n');
  return padded;
}

// The text without the padding a killed rewrite left at its end (a last
// line of a semicolon and blanks only), so that kills do not add up.
std::string WithoutPadding(const std::string& text) {
  if (text.size() < 3 || text.back() != '\n') return text;
  const size_t start = text.find_last_of('\n', text.size() - 2);
  const size_t line = start == std::string::npos ? 0 : start + 1;
  if (text[line] != ';' || text.size() - line < 3) return text;
  for (size_t i = line + 1; i + 1 < text.size(); ++i)
    if (text[i] != ' ') return text;
  return text.substr(0, line);
}

// Sends this thread a signal once `after` has passed, so that a blocking
// call of it returns with EINTR. The signal's handler does nothing, and is
// installed without SA_RESTART.
class ThreadAlarm {
 public:
  explicit ThreadAlarm(std::chrono::nanoseconds after) {
    static const bool installed = [] {
      struct sigaction sa {};
      sa.sa_handler = [](int) {};
      sigemptyset(&sa.sa_mask);
      return sigaction(Signal(), &sa, nullptr) == 0;
    }();
    if (!installed) return;
    struct sigevent ev {};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = Signal();
    ev._sigev_un._tid = static_cast<pid_t>(::gettid());
    if (::timer_create(CLOCK_MONOTONIC, &ev, &timer_) != 0) return;
    struct itimerspec when {};
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(after);
    when.it_value.tv_sec = static_cast<time_t>(seconds.count());
    when.it_value.tv_nsec = static_cast<long>((after - seconds).count());
    // Again every 50 ms, in case the first came just before the wait began.
    when.it_interval.tv_nsec = 50 * 1000 * 1000;
    armed_ = ::timer_settime(timer_, 0, &when, nullptr) == 0;
    if (!armed_) ::timer_delete(timer_);
  }
  ~ThreadAlarm() {
    if (armed_) ::timer_delete(timer_);
  }
  bool ok() const { return armed_; }

 private:
  // A real-time signal, which nothing else in the process uses.
  static int Signal() { return SIGRTMIN + 2; }
  timer_t timer_{};
  bool armed_ = false;
};

// Serialises the read, change and write of every writer in the directory.
// The wait blocks in the kernel, so that writers are served as the lock
// frees rather than whoever polls at the right moment; a timer of this
// thread's own interrupts it at the deadline. Where the file system has no
// such locks the write goes ahead without one.
class DirectoryLock {
 public:
  explicit DirectoryLock(int dir) : fd_(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!fd_.ok()) return;
    if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return;
    }
    if (errno != EWOULDBLOCK) return;
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    ThreadAlarm alarm(kLockWait);
    if (!alarm.ok()) {
      // No timer to end a blocking wait: look again now and then instead.
      while (std::chrono::steady_clock::now() < deadline) {
        ::usleep(10000);
        if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
          held_ = true;
          return;
        }
      }
      busy_ = true;
      return;
    }
    for (;;) {
      if (::flock(fd_.get(), LOCK_EX) == 0) {
        held_ = true;
        return;
      }
      if (errno != EINTR) return;
      if (std::chrono::steady_clock::now() >= deadline) {
        busy_ = true;
        return;
      }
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
void RemoveStaleTemporaries(int dir, const std::string& name) {
  int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) ::close(fd);
    return;
  }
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

// Overwrites the file where it is: its inode, links, owner and mode stay.
// The new text goes down padded to the old one's length, so that the old
// text's end is covered by a harmless tail (a comment line, or a line end)
// and not left to read as keys; it is synced, and only then the tail is cut.
// A kill at any moment leaves the old text, or the new one with that tail.
WriteOutcome RewriteInPlace(const WritePlace& at, const DiskText& old, const std::string& text) {
  Descriptor fd(::openat(at.dir.get(), at.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.ok()) return FailedWith(errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return FailedWith(errno);
  if (!S_ISREG(st.st_mode) || st.st_dev != old.st.st_dev || st.st_ino != old.st.st_ino)
    return Failed("the file was replaced while it was being written");
  const std::string padded = PaddedTo(text, old.text.size());
  if (!WriteAt(fd.get(), padded) || ::fsync(fd.get()) != 0) {
    const int error = errno;
    // Put the old text back where the new one did not fit: it fitted before.
    if (WriteAt(fd.get(), old.text)) {
      if (::ftruncate(fd.get(), static_cast<off_t>(old.text.size())) == 0) ::fsync(fd.get());
    }
    return FailedWith(error);
  }
  if (padded.size() > text.size()) {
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

// A new file ".NAME.XXXXXX" in the directory; its name in `temp`.
Descriptor MakeTemporary(int dir, const std::string& name, std::string* temp) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return Descriptor();
    *temp = "." + name + ".";
    for (unsigned char r : random) *temp += kLetters[r % (sizeof kLetters - 1)];
    Descriptor fd(::openat(dir, temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.ok() || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return Descriptor();
}

Replaced ReplaceByRename(const WritePlace& at, const struct stat* old, const std::string& text, int dir_fd) {
  const int dir = at.dir.get();
  std::string temp;
  Descriptor fd = MakeTemporary(dir, at.name, &temp);
  if (!fd.ok()) {
    const int error = errno;
    if (error == EACCES || error == EPERM) return Fallback(error);
    return Replaced{false, false, error};
  }
  auto abandon = [&](int error, bool in_place) {
    fd.Reset();
    ::unlinkat(dir, temp.c_str(), 0);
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
  if (::renameat(dir, temp.c_str(), dir, at.name.c_str()) != 0) {
    const int error = errno;
    // A sticky directory lets only the file's owner replace it.
    return abandon(error, error == EACCES || error == EPERM);
  }
  if (dir_fd >= 0) ::fsync(dir_fd);
  return Replaced{true, false, 0};
}

}  // namespace

WriteOutcome WriteProfileChange(const std::string& dir, const std::string& name,
                                const std::function<bool(ProfileFile&)>& change) {
  // A link's target is what gets written, so a linked profile stays linked.
  const WritePlace at = FindWritePlace(dir, name);
  if (!at.refusal.empty()) return Failed(at.refusal);

  DirectoryLock lock(at.dir.get());
  if (lock.busy()) return Failed("another process holds the lock on " + at.dir_path);
  if (lock.held()) RemoveStaleTemporaries(at.dir.get(), at.name);

  DiskText old = ReadDiskTextAt(at.dir.get(), at.name);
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
    if (::faccessat(at.dir.get(), at.name.c_str(), W_OK, AT_EACCESS) != 0) return FailedWith(errno);
    // Where others may add names, a second link could be one to any file
    // of the writer's: such a file is not rewritten in place.
    if (at.shared && old.st.st_nlink > 1) return Failed("it has other links, in a directory others may write");
  }

  ProfileFile profile(WithoutPadding(old.text));
  if (!change(profile)) return WriteOutcome{Result::Refused, {}};
  const std::string text = profile.Contents();
  if (exists ? text == old.text : text.empty()) return WriteOutcome{};

  // Every link has to see the change.
  if (exists && old.st.st_nlink > 1) return RewriteInPlace(at, old, text);
  Replaced replaced = ReplaceByRename(at, exists ? &old.st : nullptr, text, lock.fd());
  if (replaced.done) return WriteOutcome{};
  if (replaced.in_place_instead && exists) return RewriteInPlace(at, old, text);
  return FailedWith(replaced.error);
}

}  // namespace w16
