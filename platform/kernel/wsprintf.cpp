// wsprintf and wvsprintf: the Windows format engine.
//
// A conversion is %[-][#][0][width][.precision][l|h]type with type one of
// c d i u x X s; %% gives a percent sign and any other type character is
// copied as it stands. There is no floating point and no '*'.
// - Without 'l', d and i take their int argument as a signed 16-bit value,
//   u x X as an unsigned 16-bit one: what a 16-bit caller pushed. With 'l'
//   the argument is a 32-bit LONG or DWORD.
// - A number's precision is its minimum count of digits (0 or none means 1);
//   a text's precision is its maximum count of characters.
// - '0' pads numbers with zeros after the sign and the 0x prefix; beside '-'
//   it has no effect, and texts are always padded with blanks. '#' puts 0x
//   (0X for X) before every hexadecimal value, zero included.
// - The output holds at most 1023 characters and the terminator, the size of
//   the buffer the 16-bit function was documented to fill.

#include <cstdint>

#include "w16api.h"

namespace {

constexpr int kMaxText = 1023;

// Appends to the caller's buffer until the cap; what does not fit is dropped.
class Output {
 public:
  explicit Output(char* out) : out_(out) {}

  void Put(char c) {
    if (length_ < kMaxText) out_[length_++] = c;
  }
  void Put(const char* text, int count) {
    for (int i = 0; i < count; ++i) Put(text[i]);
  }
  void Repeat(char c, int count) {
    for (int i = 0; i < count && length_ < kMaxText; ++i) Put(c);
  }
  int Finish() {
    out_[length_] = '\0';
    return length_;
  }

 private:
  char* out_;
  int length_ = 0;
};

struct Field {
  bool left = false;
  bool hex_prefix = false;
  bool zero = false;
  bool is_long = false;
  int width = 0;
  int precision = -1;  // none given
};

// A count stops growing once it passes any text a caller can pass, so it
// never overflows; below that it is read whole, since a width or precision
// past the cap still decides how much of a long text is padded or cut.
constexpr int kMaxCount = 1 << 24;

int ReadCount(const char*& p) {
  int n = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (n <= kMaxCount) n = n * 10 + (*p - '0');
  return n;
}

void PutPadded(Output& out, const Field& field, const char* text, int length) {
  int pad = field.width > length ? field.width - length : 0;
  if (!field.left) out.Repeat(' ', pad);
  out.Put(text, length);
  if (field.left) out.Repeat(' ', pad);
}

void PutText(Output& out, const Field& field, const char* text) {
  if (!text) text = "(null)";
  // Counted up to the width as well as the cap: a text wider than its field
  // gets no padding, even where the cap cuts it.
  int enough = field.width > kMaxText ? field.width : kMaxText;
  int length = 0;
  while (text[length] && (field.precision < 0 || length < field.precision) && length < enough) ++length;
  PutPadded(out, field, text, length);
}

void PutNumber(Output& out, const Field& field, uint32_t magnitude, bool negative, int base, bool upper) {
  const char* digit_chars = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char digits[16];
  int count = 0;
  do {
    digits[count++] = digit_chars[magnitude % base];
    magnitude /= base;
  } while (magnitude);

  char prefix[3];
  int prefix_length = 0;
  if (negative) prefix[prefix_length++] = '-';
  if (base == 16 && field.hex_prefix) {
    prefix[prefix_length++] = '0';
    prefix[prefix_length++] = upper ? 'X' : 'x';
  }
  int precision = field.precision > 0 ? field.precision : 1;
  int leading_zeros = precision > count ? precision - count : 0;
  int length = prefix_length + leading_zeros + count;
  int pad = field.width > length ? field.width - length : 0;

  if (!field.left && !field.zero) out.Repeat(' ', pad);
  out.Put(prefix, prefix_length);
  if (!field.left && field.zero) out.Repeat('0', pad);
  out.Repeat('0', leading_zeros);
  for (int i = count - 1; i >= 0; --i) out.Put(digits[i]);
  if (field.left) out.Repeat(' ', pad);
}

}  // namespace

int wvsprintf(LPSTR out_buffer, LPCSTR format, va_list args) {
  if (!out_buffer) return 0;
  Output out(out_buffer);
  if (!format) return out.Finish();

  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      out.Put(*p);
      continue;
    }
    ++p;
    Field field;
    for (;; ++p) {
      if (*p == '-')
        field.left = true;
      else if (*p == '#')
        field.hex_prefix = true;
      else if (*p == '0')
        field.zero = true;
      else
        break;
    }
    field.width = ReadCount(p);
    if (*p == '.') {
      ++p;
      field.precision = ReadCount(p);
    }
    if (*p == 'l') {
      field.is_long = true;
      ++p;
    } else if (*p == 'h') {
      ++p;
    }

    switch (*p) {
      case '\0':
        return out.Finish();
      case 'c': {
        char c = static_cast<char>(va_arg(args, int));
        PutPadded(out, field, &c, 1);
        break;
      }
      case 's':
        PutText(out, field, va_arg(args, const char*));
        break;
      case 'd':
      case 'i': {
        int32_t v = field.is_long ? va_arg(args, int32_t) : static_cast<int16_t>(va_arg(args, int));
        uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
        PutNumber(out, field, magnitude, v < 0, 10, false);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        uint32_t v = field.is_long ? static_cast<uint32_t>(va_arg(args, int32_t))
                                  : static_cast<uint16_t>(va_arg(args, int));
        PutNumber(out, field, v, false, *p == 'u' ? 10 : 16, *p == 'X');
        break;
      }
      default:  // %% and unknown types
        out.Put(*p);
        break;
    }
  }
  return out.Finish();
}

int wsprintf(LPSTR out, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintf(out, format, args);
  va_end(args);
  return n;
}
