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
  // Straight into the text, no bigger than the file fstat saw and a byte
  // to hear its end: a services file costs no stack and no second copy.
  size_t have = 0;
  text->assign(std::min(static_cast<size_t>(st.st_size) + 1, kMaxFileBytes), '\0');
  while (have < kMaxFileBytes) {
    if (have == text->size()) text->resize(std::min(text->size() * 2, kMaxFileBytes));
    size_t asked = text->size() - have;
    ssize_t n = ::read(fd, text->data() + have, asked);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<size_t>(n);
    // A short read that brings the whole file as fstat saw it is its end:
    // no second read to hear so.
    if (static_cast<size_t>(n) < asked && have >= static_cast<size_t>(st.st_size)) break;
  }
  text->resize(have);
  ::close(fd);
  return true;
}

}  // namespace w16::sock
