// strftime and asctime.

#include <cstdio>

#include "w16crt.h"

namespace w16crt {

namespace {

const char* DayName(int wday) {
  static const char* const names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  return wday >= 0 && wday < 7 ? names[wday] : "???";
}

const char* MonthName(int mon) {
  static const char* const names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return mon >= 0 && mon < 12 ? names[mon] : "???";
}

// Appends to a bounded buffer; once something does not fit, it stays full.
class Output {
 public:
  Output(char* out, size_t size) : out_(out), size_(size) {}

  void Put(const char* text) {
    for (; *text; ++text) Put(*text);
  }
  void Put(char c) {
    // One place is always kept for the terminator.
    if (overflow_ || used_ + 1 >= size_) {
      overflow_ = true;
      return;
    }
    out_[used_++] = c;
  }
  // As "%0*ld" writes it: at least `min_digits` places, a minus sign
  // among them, zeros after the sign.
  void PutNumber(long value, int min_digits) {
    char digits[24];
    int n = 0;
    unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude && n < static_cast<int>(sizeof digits));
    if (value < 0) Put('-');
    for (int places = n + (value < 0 ? 1 : 0); places < min_digits; ++places) Put('0');
    while (n > 0) Put(digits[--n]);
  }

  size_t Finish() {
    if (size_ == 0) return 0;
    if (overflow_) {
      out_[0] = '\0';
      return 0;
    }
    out_[used_] = '\0';
    return used_;
  }

 private:
  char* out_;
  size_t size_;
  size_t used_ = 0;
  bool overflow_ = false;
};

}  // namespace

size_t strftime(char* out, size_t size, const char* format, const tm* when) {
  if (!out || !format || !when) return 0;
  tzset();
  Output o(out, size);
  for (const char* f = format; *f; ++f) {
    if (*f != '%' || f[1] == '\0') {
      o.Put(*f);
      continue;
    }
    switch (*++f) {
      case 'a': o.Put(DayName(when->tm_wday)); break;
      case 'b': o.Put(MonthName(when->tm_mon)); break;
      case 'd': o.PutNumber(when->tm_mday, 2); break;
      case 'H': o.PutNumber(when->tm_hour, 2); break;
      case 'M': o.PutNumber(when->tm_min, 2); break;
      case 'S': o.PutNumber(when->tm_sec, 2); break;
      case 'Y': o.PutNumber(1900L + when->tm_year, 1); break;
      case 'Z': o.Put(tzname[when->tm_isdst > 0 ? 1 : 0]); break;
      case '%': o.Put('%'); break;
      default:  // not a conversion of ours: kept as written
        o.Put('%');
        o.Put(*f);
        break;
    }
  }
  return o.Finish();
}

char* asctime(const tm* when) {
  // 26 characters for every time the calendar holds; room for wild fields.
  static char text[64];
  if (!when) return nullptr;
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %4ld\n", DayName(when->tm_wday),
                MonthName(when->tm_mon), when->tm_mday, when->tm_hour, when->tm_min, when->tm_sec,
                1900L + when->tm_year);
  return text;
}

}  // namespace w16crt
