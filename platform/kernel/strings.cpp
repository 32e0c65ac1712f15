// The lstr string functions. A null pointer reads as the empty string and is
// never written through, so a careless caller gets an empty result instead of
// a fault. Case folding is ASCII only: the texts are bytes of unknown
// encoding, and folding bytes above 0x7F could split a UTF-8 sequence.

#include <cstring>

#include "kernel/codepage.h"
#include "w16api.h"

namespace {

unsigned char Fold(char c) { return static_cast<unsigned char>(w16::FoldAscii(c)); }

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

int Sign(int v) { return (v > 0) - (v < 0); }

// Dictionary order without regard to case: -1, 0 or 1.
int CompareFolded(LPCSTR a, LPCSTR b) {
  for (;; ++a, ++b) {
    unsigned char fa = Fold(*a), fb = Fold(*b);
    if (fa != fb) return Sign(fa - fb);
    if (fa == 0) return 0;
  }
}

}  // namespace

int lstrlen(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  if (!src) src = "";
  std::memmove(dst, src, std::strlen(src) + 1);
  return dst;
}

LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int size) {
  if (!dst || size <= 0) return dst;
  if (!src) src = "";
  size_t n = 0;
  while (n + 1 < static_cast<size_t>(size) && src[n]) ++n;
  std::memmove(dst, src, n);
  dst[n] = '\0';
  return dst;
}

LPSTR lstrcat(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  if (!src) return dst;
  std::memmove(dst + std::strlen(dst), src, std::strlen(src) + 1);
  return dst;
}

// Like the Windows function, letters sort as in a dictionary ("a" < "B"); two
// texts that differ only in case are told apart by their first case
// difference, the lower case letter first ("abc" < "Abc").
int lstrcmp(LPCSTR a, LPCSTR b) {
  if (!a) a = "";
  if (!b) b = "";
  if (int order = CompareFolded(a, b)) return order;
  for (; *a; ++a, ++b)
    if (*a != *b) return IsUpper(*a) ? 1 : -1;
  return 0;
}

int lstrcmpi(LPCSTR a, LPCSTR b) { return CompareFolded(a ? a : "", b ? b : ""); }
