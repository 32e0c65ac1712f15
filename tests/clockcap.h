// Whether this process may set the machine's clock. Tests of the real clock
// driver run only when it may not, so a failing set can never move the clock.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace w16test {

// False unless /proc/self/status shows CAP_SYS_TIME (bit 25) missing from
// the effective set; an unreadable status counts as holding it.
inline bool LacksClockCapability() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("CapEff:", 0) != 0) continue;
    std::istringstream hex(line.substr(7));
    unsigned long long caps = 0;
    if (!(hex >> std::hex >> caps)) return false;
    return (caps & (1ull << 25)) == 0;
  }
  return false;
}

}  // namespace w16test
