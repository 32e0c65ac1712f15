/*
 * Reads a profile file into memory with a state that says how it went, and reduces a stat result
 * to a stamp that can be compared. A stat comes before each open, and ReadOpened checks the type
 * again with fstat on the descriptor, so the bytes and the st it returns belong to the same file.
 * Failures come back as a state, with errno in error when it is Unreadable, so callers look at the
 * state before the text.
 */
#include "kernel/profile_disk.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

namespace w16 {

namespace {

int64_t Nanoseconds(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

DiskText ReadOpened(int dir, const std::string& path, const struct stat& seen, int flags);

}  // namespace

FileStamp FileStamp::Of(const struct stat& st) {
  FileStamp s;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.modified_ns = Nanoseconds(st.st_mtim);
  s.changed_ns = Nanoseconds(st.st_ctim);
  return s;
}

DiskText ReadDiskText(const std::string& path) {
  struct stat seen;
  if (::stat(path.c_str(), &seen) != 0) {
    // A missing file is no error here: the state stays at its default, Absent, with error 0.
    DiskText result;
    if (errno != ENOENT) {
      result.state = DiskText::State::Unreadable;
      result.error = errno;
    }
    return result;
  }
  return ReadDiskText(path, seen);
}

DiskText ReadDiskText(const std::string& path, const struct stat& seen) {
  return ReadOpened(AT_FDCWD, path, seen, 0);
}

DiskText ReadDiskTextAt(int dir, const std::string& name) {
  struct stat seen;
  if (::fstatat(dir, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
    DiskText result;
    if (errno != ENOENT) {
      result.state = DiskText::State::Unreadable;
      result.error = errno;
    }
    return result;
  }
  // O_NOFOLLOW covers a link put in place of the name after fstatat looked at it: the open then
  // fails with ELOOP.
  return ReadOpened(dir, name, seen, O_NOFOLLOW);
}

namespace {

DiskText ReadOpened(int dir, const std::string& path, const struct stat& seen, int flags) {
  DiskText result;
  if (!S_ISREG(seen.st_mode)) {
    result.state = DiskText::State::NotRegular;
    return result;
  }
  // Should a FIFO or terminal have replaced the file, O_NONBLOCK keeps the open from waiting and
  // O_NOCTTY keeps the terminal from becoming the controlling one.
  Descriptor fd(::openat(dir, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags));
  if (!fd.ok() && errno == ELOOP) {
    result.state = DiskText::State::NotRegular;  // a link swapped in since the look
    return result;
  }
  if (!fd.ok() || ::fstat(fd.get(), &result.st) != 0) {
    if (errno != ENOENT) {
      result.state = DiskText::State::Unreadable;
      result.error = errno;
    }
    return result;
  }
  if (!S_ISREG(result.st.st_mode)) {
    result.state = DiskText::State::NotRegular;
    return result;
  }
  // One byte more than the size asks for, so one read normally finds the
  // end; a file that grows meanwhile is read on to the limit.
  const size_t size = static_cast<size_t>(std::max<off_t>(result.st.st_size, 0));
  std::string& text = result.text;
  // For a 100-byte file 101 bytes are asked for and 100 come, which ends the loop after one read.
  // A file above the limit fills kMaxProfileBytes + 1 bytes, and that extra byte is what shows
  // below that it was cut.
  text.resize(std::min(size, kMaxProfileBytes) + 1);
  size_t have = 0;
  for (;;) {
    if (have == text.size()) {
      if (have > kMaxProfileBytes) break;
      text.resize(std::min(text.size() * 2, kMaxProfileBytes + 1));
    }
    size_t asked = text.size() - have;
    ssize_t n = ::read(fd.get(), text.data() + have, asked);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.text.clear();
      result.state = DiskText::State::Unreadable;
      result.error = errno;
      return result;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
    // A short read that reached the size fstat gave is the end.
    if (static_cast<size_t>(n) < asked && have == size) break;
  }
  if (have > kMaxProfileBytes) {
    have = kMaxProfileBytes;
    result.whole = false;
  }
  text.resize(have);
  result.state = DiskText::State::Read;
  return result;
}

}  // namespace

}  // namespace w16
