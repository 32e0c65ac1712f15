#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "w16api.h"

namespace {

std::string ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace

// The executable's real path, cut to the buffer like the 16-bit call.
int GetModuleFileName(HINSTANCE, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  std::string path = ExecutablePath();
  size_t n = std::min(path.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, path.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

// Procedure instances exist for the 16-bit data segment; here the procedure
// itself serves.
DLGPROC MakeProcInstance(DLGPROC proc, HINSTANCE) { return proc; }
void FreeProcInstance(DLGPROC) {}
