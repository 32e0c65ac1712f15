// Dotted addresses and byte order.
#include <bit>

#include "w16sock.h"

namespace {

constexpr bool kLittle = std::endian::native == std::endian::little;

WORD Swap16(WORD v) { return static_cast<WORD>((v << 8) | (v >> 8)); }

DWORD Swap32(DWORD v) {
  return (v << 24) | ((v << 8) & 0x00ff0000u) | ((v >> 8) & 0x0000ff00u) | (v >> 24);
}

bool IsDigitIn(char c, int base) {
  if (base == 16) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  if (base == 8) return c >= '0' && c <= '7';
  return c >= '0' && c <= '9';
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// One part of a dotted address: decimal, 0x hexadecimal or 0 octal. Moves
// `p` past it; false when there is no number or it passes 32 bits.
bool ParsePart(const char*& p, DWORD* value) {
  int base = 10;
  if (*p < '0' || *p > '9') return false;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
    if (!IsDigitIn(*p, 16)) return false;
  } else if (p[0] == '0') {
    base = 8;
  }
  uint64_t v = 0;
  for (; IsDigitIn(*p, base); ++p) {
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(*p));
    if (v > 0xffffffffu) return false;
  }
  if (*p >= '0' && *p <= '9') return false;  // 8 or 9 in an octal part
  *value = static_cast<DWORD>(v);
  return true;
}

}  // namespace

WORD htons(WORD host) { return kLittle ? Swap16(host) : host; }
WORD ntohs(WORD net) { return kLittle ? Swap16(net) : net; }
DWORD htonl(DWORD host) { return kLittle ? Swap32(host) : host; }
DWORD ntohl(DWORD net) { return kLittle ? Swap32(net) : net; }

// The classic forms: a.b.c.d, and a.b.c (c 16 bits), a.b (b 24 bits) and a
// (32 bits). Trailing blanks are allowed; anything else makes the text no
// address. "255.255.255.255" comes out as INADDR_NONE, as it always has.
DWORD inet_addr(const char* cp) {
  if (!cp) return INADDR_NONE;
  DWORD parts[4];
  int n = 0;
  const char* p = cp;
  for (;;) {
    if (n == 4 || !ParsePart(p, &parts[n])) return INADDR_NONE;
    ++n;
    if (*p != '.') break;
    ++p;
  }
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  if (*p != '\0') return INADDR_NONE;
  DWORD addr = 0;
  switch (n) {
    case 1:
      addr = parts[0];
      break;
    case 2:
      if (parts[0] > 0xff || parts[1] > 0xffffff) return INADDR_NONE;
      addr = (parts[0] << 24) | parts[1];
      break;
    case 3:
      if (parts[0] > 0xff || parts[1] > 0xff || parts[2] > 0xffff) return INADDR_NONE;
      addr = (parts[0] << 24) | (parts[1] << 16) | parts[2];
      break;
    case 4:
      if (parts[0] > 0xff || parts[1] > 0xff || parts[2] > 0xff || parts[3] > 0xff) return INADDR_NONE;
      addr = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
      break;
  }
  return htonl(addr);
}
