// The armed timers, shared with their test hooks.
#pragma once

#include <cstdint>
#include <vector>

#include "w16types.h"

namespace w16 {

struct Timer {
  HWND hwnd;
  UINT id;
  uint64_t interval;
  uint64_t due;
  uint64_t order;
};

struct Timers {
  std::vector<Timer> list;
  uint64_t order = 0;
};

Timers& TheTimers();

}  // namespace w16
