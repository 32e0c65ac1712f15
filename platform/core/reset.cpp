#include <vector>

#include "w16test.h"

namespace {

std::vector<void (*)()>& Resets() {
  static std::vector<void (*)()> r;
  return r;
}

}  // namespace

namespace w16 {

void OnPlatformReset(void (*reset)()) {
  for (auto* r : Resets())
    if (r == reset) return;
  Resets().push_back(reset);
}

}  // namespace w16

namespace w16test {

void ResetPlatform() {
  // A reset may register another module on first use: walk a copy.
  std::vector<void (*)()> r = Resets();
  for (auto it = r.rbegin(); it != r.rend(); ++it) (*it)();
  ResetFaults();
}

}  // namespace w16test
