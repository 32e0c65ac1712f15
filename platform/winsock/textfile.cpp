#include "winsock/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace w16::sock {

bool ReadTextFile(const std::string& path, std::string* text) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) < 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  text->clear();
  char chunk[16384];  // a system services file in one read
  while (text->size() < kMaxFileBytes) {
    size_t asked = std::min(sizeof chunk, kMaxFileBytes - text->size());
    ssize_t n = ::read(fd, chunk, asked);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text->append(chunk, static_cast<size_t>(n));
    // A short read that brings the whole file as fstat saw it is its end:
    // no second read to hear so.
    if (static_cast<size_t>(n) < asked && text->size() >= static_cast<size_t>(st.st_size)) break;
  }
  ::close(fd);
  return true;
}

}  // namespace w16::sock
