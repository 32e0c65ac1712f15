// atol, on the 32-bit LONG of the 16-bit run time.

#include <cstdint>

#include "w16crt.h"

namespace w16crt {

LONG atol(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  uint32_t value = 0;  // unsigned, so overflow wraps instead of being undefined
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
  return static_cast<LONG>(negative ? 0u - value : value);
}

}  // namespace w16crt
