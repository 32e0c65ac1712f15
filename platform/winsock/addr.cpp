// Dotted addresses and byte order, and the address text of both families.
#include <bit>
#include <cstring>

#include "w16sock.h"
#include "winsock/addresses.h"
#include "winsock/startup.h"

namespace {

constexpr bool kLittle = std::endian::native == std::endian::little;

// The shift is done in int, so 0x1234 gives 0x123412, and the cast drops the top byte to leave
// 0x3412.
WORD Swap16(WORD v) { return static_cast<WORD>((v << 8) | (v >> 8)); }

// Each byte moves to its mirrored place: 0x7f000001 becomes 0x0100007f.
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
    // The leading 0 is not skipped: it is read as the first octal digit, so a lone "0" still
    // yields 0 and "010" yields 8.
    base = 8;
  }
  uint64_t v = 0;
  for (; IsDigitIn(*p, base); ++p) {
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(*p));
    // Checked after every digit, so v is at most 0xffffffff before the next multiplication and the
    // 64-bit sum cannot wrap.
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
    // The count is tested first, so a fourth dot ends the parse before parts[4] could be written.
    // A dot must be followed by a number, which refuses "1.2.3.".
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
  // The parts were joined in host order with the first one on top; the result must be in network
  // order.
  return htonl(addr);
}

// ---- the later, family-neutral text forms ---------------------------------

int inet_pton(int af, const char* src, void* dst) {
  if (af != AF_INET && af != AF_INET6) {
    w16::sock::Fail(WSAEAFNOSUPPORT);
    return -1;
  }
  uint8_t bytes[16];
  // Parsed into a local buffer, so dst stays untouched when the text is refused. Null text also
  // ends here with 0.
  if (!w16::sock::ParseAddressText(src, af == AF_INET6, bytes)) return 0;
  std::memcpy(dst, bytes, af == AF_INET6 ? 16 : 4);
  return 1;
}

const char* inet_ntop(int af, const void* src, char* dst, unsigned size) {
  if (af != AF_INET && af != AF_INET6) {
    w16::sock::Fail(WSAEAFNOSUPPORT);
    return nullptr;
  }
  if (!src || !dst) {
    w16::sock::Fail(WSAEFAULT);
    return nullptr;
  }
  uint8_t bytes[16] = {};
  std::memcpy(bytes, src, af == AF_INET6 ? 16 : 4);
  // Scope 0 keeps a zone suffix out of the text. A buffer too small for the text and its
  // terminator comes back as WSAEFAULT.
  if (!w16::sock::FormatAddress(af == AF_INET6, bytes, 0, dst, size)) {
    w16::sock::Fail(WSAEFAULT);
    return nullptr;
  }
  return dst;
}

int getnameinfo(const sockaddr* sa, int salen, char* host, DWORD hostlen, char* serv, DWORD servlen, int flags) {
  // Only numeric answers: a reverse lookup could block the loop's thread.
  if (!(flags & NI_NUMERICHOST) || (flags & ~(NI_NUMERICHOST | NI_NUMERICSERV))) return WSAEINVAL;
  // The smaller size is enough to read sa_family; the larger IPv6 size is asked for once the
  // family is known.
  if (!sa || salen < static_cast<int>(sizeof(sockaddr_in))) return WSAEFAULT;
  uint8_t bytes[16] = {};
  bool v6 = sa->sa_family == AF_INET6;
  DWORD scope = 0;
  WORD port = 0;
  if (v6) {
    if (salen < static_cast<int>(sizeof(sockaddr_in6))) return WSAEFAULT;
    sockaddr_in6 six;
    std::memcpy(&six, sa, sizeof six);
    std::memcpy(bytes, six.sin6_addr.s6_addr, 16);
    scope = six.sin6_scope_id;
    port = six.sin6_port;
  } else if (sa->sa_family == AF_INET) {
    sockaddr_in sin;
    std::memcpy(&sin, sa, sizeof sin);
    std::memcpy(bytes, &sin.sin_addr.s_addr, 4);
    port = sin.sin_port;
  } else {
    return WSAEAFNOSUPPORT;
  }
  if (host && hostlen > 0 && !w16::sock::FormatAddress(v6, bytes, scope, host, hostlen)) return WSAEFAULT;
  if (serv && servlen > 0) {
    // A port is at most 65535, so five digits are the longest case.
    char digits[6];
    int n = 0;
    unsigned value = ntohs(port);
    // Digits come out last first, 80 as '0' then '8', and the copy below turns them round. Testing
    // at the end lets port 0 print as "0".
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value);
    // The 1 is for the terminator: "80" needs three bytes. The host text has already been written
    // when this fails.
    if (static_cast<DWORD>(n) + 1 > servlen) return WSAEFAULT;
    for (int i = 0; i < n; ++i) serv[i] = digits[n - 1 - i];
    serv[n] = '\0';
  }
  return 0;
}
