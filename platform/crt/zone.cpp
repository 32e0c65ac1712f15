// tzset: the zone named by TZ, "EST5EDT" style.

#include <cstdlib>

#include "w16crt.h"

namespace w16crt {

namespace {

char standard_name[4] = "EST";
char daylight_name[4] = "EDT";

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }

void Copy3(char* to, const char* from) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
  to[3] = '\0';
}

// Three letters, a signed whole number of hours west, then optionally three
// letters of the daylight name; anything else gives the default zone.
bool WellFormed(const char* tz) {
  if (!tz) return false;
  for (int i = 0; i < 3; ++i)
    if (!IsLetter(tz[i])) return false;  // also stops at a short text's end
  if (IsSign(tz[3])) return IsDigit(tz[4]);
  return IsDigit(tz[3]);
}

void UseDefault() {
  Copy3(standard_name, "EST");
  Copy3(daylight_name, "EDT");
  timezone = 5 * 3600;
  daylight = 1;
}

}  // namespace

LONG timezone = 5 * 3600;
int daylight = 1;
char* tzname[2] = {standard_name, daylight_name};

void tzset() {
  const char* tz = std::getenv("TZ");
  if (!WellFormed(tz)) {
    UseDefault();
    return;
  }
  Copy3(standard_name, tz);
  // Whole hours only: the number ends at the first non-digit. 32-bit
  // arithmetic, wrapping like the rest of the run time.
  timezone = static_cast<LONG>(static_cast<uint32_t>(w16crt::atol(tz + 3)) * 3600u);

  // The daylight name starts at the first letter after the fourth character
  // and needs three letters in a row; more are ignored.
  const char* p = tz + 4;
  while (*p && !IsLetter(*p)) ++p;
  if (IsLetter(p[0]) && IsLetter(p[1]) && IsLetter(p[2])) {
    Copy3(daylight_name, p);
    daylight = 1;
  } else {
    daylight_name[0] = '\0';
    daylight = 0;
  }
}

}  // namespace w16crt
