// A profile file on disk: read without ever blocking or opening anything
// but a regular file, and told apart from any later version of itself.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace w16 {

// Larger files are read only up to this size and never written, since a
// write could not keep their lines.
constexpr size_t kMaxProfileBytes = 4u << 20;

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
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

struct DiskText {
  enum class State {
    Absent,      // no such file
    Read,        // a regular file, read
    NotRegular,  // a device, FIFO, socket or directory: never opened for reading
    Unreadable,  // there, but it could not be read (error says why)
  };
  State state = State::Absent;
  int error = 0;
  bool whole = true;  // false when only the first kMaxProfileBytes were read
  struct stat st {};  // of the file read, when Read
  std::string text;
};

// Reads the file at `path`, following links. What stat() shows is not a
// regular file is not opened at all (opening a device can act on it, and
// opening a FIFO blocks); the open itself never blocks and is checked again,
// in case the file was swapped in between.
DiskText ReadDiskText(const std::string& path);
// The same, given what stat() has just said of `path`.
DiskText ReadDiskText(const std::string& path, const struct stat& seen);
// The file `name` in the open directory `dir`, never following a link.
DiskText ReadDiskTextAt(int dir, const std::string& name);

// What tells two versions of a file apart: any change of its contents gives
// it a new change time, and a replaced file is another inode.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;

  static FileStamp Of(const struct stat& st);
  bool operator==(const FileStamp&) const = default;
};

}  // namespace w16
