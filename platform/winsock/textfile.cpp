#include "winsock/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace w16::sock {
namespace {

// The file at `path` open for reading, and the size fstat saw, when it is a
// regular file; else -1.
int OpenRegular(const std::string& path, size_t* size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) < 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  *size = static_cast<size_t>(st.st_size);
  return fd;
}

}  // namespace

bool ReadTextFile(const std::string& path, std::string* text) {
  size_t size = 0;
  int fd = OpenRegular(path, &size);
  if (fd < 0) return false;
  // Straight into the text, no bigger than the file fstat saw and a byte
  // to hear its end: a services file costs no stack and no second copy.
  size_t have = 0;
  text->assign(std::min(size + 1, kMaxFileBytes), '\0');
  while (have < kMaxFileBytes) {
    if (have == text->size()) text->resize(std::min(text->size() * 2, kMaxFileBytes));
    size_t asked = text->size() - have;
    ssize_t n = ::read(fd, text->data() + have, asked);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<size_t>(n);
    // A short read that brings the whole file as fstat saw it is its end:
    // no second read to hear so.
    if (static_cast<size_t>(n) < asked && have >= size) break;
  }
  text->resize(have);
  ::close(fd);
  return true;
}

LineReader::LineReader(const std::string& path) {
  fd_ = OpenRegular(path, &size_seen_);
  if (fd_ < 0) return;
  // Room for a line kept whole and a piece after it; never filled first.
  buf_.reset(new char[kMaxLineBytes + kPiece]);
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool LineReader::Fill() {
  if (end_) return false;
  const size_t want = std::min(kMaxLineBytes + kPiece - stop_, kMaxFileBytes - total_);
  for (;;) {
    ssize_t n = want ? ::read(fd_, buf_.get() + stop_, want) : 0;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      end_ = true;
      return false;
    }
    stop_ += static_cast<size_t>(n);
    total_ += static_cast<size_t>(n);
    // A short read that brings the whole file as fstat saw it is its end:
    // no second read to hear so.
    if (total_ >= kMaxFileBytes || (static_cast<size_t>(n) < want && total_ >= size_seen_)) end_ = true;
    return true;
  }
}

bool LineReader::Next(std::string_view* line) {
  if (fd_ < 0) return false;
  for (;;) {
    char* base = buf_.get();
    const void* nl = start_ < stop_ ? std::memchr(base + start_, '\n', stop_ - start_) : nullptr;
    if (nl) {
      const size_t len = static_cast<size_t>(static_cast<const char*>(nl) - (base + start_));
      const std::string_view text(base + start_, len);
      start_ += len + 1;
      if (std::exchange(skipping_, false) || len > kMaxLineBytes) continue;
      *line = text;
      return true;
    }
    // What is left starts a line: kept at the front while it may still
    // turn out short enough, else dropped and the rest of it passed over.
    if (stop_ - start_ > kMaxLineBytes) {
      skipping_ = true;
      start_ = stop_ = 0;
    } else if (start_ > 0) {
      std::memmove(base, base + start_, stop_ - start_);
      stop_ -= start_;
      start_ = 0;
    }
    if (Fill()) continue;
    // The end: what is left is the last line, without its newline.
    const bool last = stop_ > start_ && !skipping_;
    *line = std::string_view(base + start_, stop_ - start_);
    start_ = stop_;
    skipping_ = false;
    return last;
  }
}

}  // namespace w16::sock
