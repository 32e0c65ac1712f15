// wsprintf with outside text as its argument: the host names the program
// formats into its log and caption, and the formats' own conversions.
// Compared with a model of the conversions written from their definition
// (and, where the two agree, with the C library's snprintf), into a buffer
// of exactly the documented 1024 bytes so that any overrun is seen.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/lookup.h"
#include "fuzz/targets.h"
#include "w16api.h"

namespace fuzz {
namespace {

constexpr size_t kCap = 1023;  // characters; the buffer holds one more

struct Conversion {
  bool left = false, alt = false, zero = false, is_long = false;
  long width = 0;
  long precision = -1;
  char type = 0;
};

std::string Pad(const std::string& body, const Conversion& s, char fill = ' ') {
  if (s.width <= static_cast<long>(body.size())) return body;
  std::string pad(static_cast<size_t>(s.width) - body.size(), fill);
  return s.left ? body + pad : pad + body;
}

std::string Text(const std::string& arg, const Conversion& s) {
  std::string t = arg;
  if (s.precision >= 0 && static_cast<size_t>(s.precision) < t.size()) t.resize(static_cast<size_t>(s.precision));
  return Pad(t, s);
}

std::string Number(uint32_t raw, const Conversion& s) {
  bool negative = false;
  uint32_t magnitude;
  int base = s.type == 'x' || s.type == 'X' ? 16 : 10;
  if (s.type == 'd' || s.type == 'i') {
    int32_t v = s.is_long ? static_cast<int32_t>(raw) : static_cast<int16_t>(raw);
    negative = v < 0;
    magnitude = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  } else {
    magnitude = s.is_long ? raw : static_cast<uint16_t>(raw);
  }
  std::string digits;
  const char* chars = s.type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  do {
    digits.insert(digits.begin(), chars[magnitude % static_cast<uint32_t>(base)]);
    magnitude /= static_cast<uint32_t>(base);
  } while (magnitude);
  long min_digits = s.precision > 0 ? s.precision : 1;
  if (static_cast<long>(digits.size()) < min_digits) digits.insert(0, static_cast<size_t>(min_digits) - digits.size(), '0');
  std::string prefix = negative ? "-" : "";
  if (base == 16 && s.alt) prefix += s.type == 'X' ? "0X" : "0x";
  if (s.zero && !s.left && s.width > static_cast<long>(prefix.size() + digits.size()))
    return prefix + std::string(static_cast<size_t>(s.width) - prefix.size() - digits.size(), '0') + digits;
  return Pad(prefix + digits, s);
}

// Calls wsprintf and checks what every call must give: the count is the
// length written, at most the cap, and the terminator follows it.
std::string Call(const char* format, const std::vector<const char*>& texts, uint32_t number, bool numeric) {
  // Exactly the documented size: ASan sees a write past it.
  std::unique_ptr<char[]> out(new char[kCap + 1]);
  std::memset(out.get(), 0x5A, kCap + 1);
  int n = numeric ? wsprintf(out.get(), format, number)
                  : wsprintf(out.get(), format, texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6],
                             texts[7]);
  FUZZ_CHECK(n >= 0 && static_cast<size_t>(n) <= kCap, "count " + std::to_string(n));
  FUZZ_CHECK(out[static_cast<size_t>(n)] == '\0', "no terminator after the count");
  return std::string(out.get(), static_cast<size_t>(n));
}

std::string Cut(const std::string& s) { return s.size() > kCap ? s.substr(0, kCap) : s; }

// Reads one conversion after its '%'; returns false at the format's end.
bool ReadConversion(const char*& p, Conversion* s) {
  for (;; ++p) {
    if (*p == '-') s->left = true;
    else if (*p == '#') s->alt = true;
    else if (*p == '0') s->zero = true;
    else break;
  }
  auto count = [&p] {
    long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) n = n > 100000 ? n : n * 10 + (*p - '0');
    return n;
  };
  s->width = count();
  if (*p == '.') {
    ++p;
    s->precision = count();
  }
  if (*p == 'l') {
    s->is_long = true;
    ++p;
  } else if (*p == 'h') {
    ++p;
  }
  s->type = *p;
  return *p != '\0';
}

// The program's formats around a host name, with a field of the input's
// choosing beside them.
void HostName(Input& in) {
  uint8_t width = in.Byte();
  uint8_t precision = in.Byte();
  std::string host = UpToNul(in.Rest());
  std::vector<const char*> args(8, host.c_str());
  const struct {
    const char* format;
    const char* before;
    const char* after;
  } kFormats[] = {
      {"Resolving %s...", "Resolving ", "..."}, {"Trying %s...", "Trying ", "..."}, {"[%s]", "[", "]"},
      {"Clockwell - %s", "Clockwell - ", ""},   {"%s", "", ""},
  };
  for (const auto& f : kFormats) {
    std::string got = Call(f.format, args, 0, false);
    FUZZ_CHECK(got == Cut(f.before + host + f.after), std::string("format ") + f.format);
  }
  Conversion s;
  s.left = width & 0x80;
  s.width = (width & 0x7F) * 16;  // up to past the cap
  s.precision = precision == 0xFF ? -1 : precision * 8;
  std::string format = std::string("<%") + (s.left ? "-" : "") + std::to_string(s.width) +
                       (s.precision >= 0 ? "." + std::to_string(s.precision) : "") + "s>";
  FUZZ_CHECK(Call(format.c_str(), args, 0, false) == Cut("<" + Text(host, s) + ">"), "format " + format);
}

// A format of the input's own with only text conversions, each given a
// host name.
void TextFormat(Input& in) {
  std::string format = in.Until('\0');
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) names.push_back(in.Until('\0'));
  std::vector<const char*> args;
  for (auto& n : names) args.push_back(n.c_str());

  std::string expected;
  size_t used = 0;
  for (const char* p = format.c_str(); *p; ++p) {
    if (*p != '%') {
      expected += *p;
      continue;
    }
    ++p;
    Conversion s;
    if (!ReadConversion(p, &s)) break;
    if (std::strchr("cdiuxX", s.type)) return;  // would take a number: not this mode's
    // Past the cap the rest is dropped, but its conversions still take
    // their arguments.
    bool room = expected.size() <= 2 * kCap;
    if (s.type == 's') {
      if (used == args.size()) return;
      if (room) expected += Text(names[used], s);
      ++used;
    } else if (room) {
      expected += s.type;
    }
  }
  std::string got = Call(format.c_str(), args, 0, false);
  FUZZ_CHECK(got == Cut(expected), "format " + Show(format) + " gave " + Show(got) + ", not " + Show(Cut(expected)));
}

// One numeric or character conversion with flags, width and precision.
void NumberFormat(Input& in) {
  uint8_t flags = in.Byte();
  uint8_t width = in.Byte();
  uint8_t precision = in.Byte();
  uint32_t value = in.Uint32();
  static const char kTypes[] = "diuxXc";
  Conversion s;
  s.left = flags & 1;
  s.alt = flags & 2;
  s.zero = flags & 4;
  s.is_long = flags & 8;
  s.type = kTypes[(flags >> 4) % 6];
  s.width = width % 48;
  s.precision = precision >= 48 ? -1 : precision;
  std::string format = std::string("%") + (s.left ? "-" : "") + (s.alt ? "#" : "") + (s.zero ? "0" : "") +
                       (s.width ? std::to_string(s.width) : "") +
                       (s.precision >= 0 ? "." + std::to_string(s.precision) : "") + (s.is_long ? "l" : "") +
                       s.type;
  std::string got = Call(format.c_str(), {}, value, true);
  std::string model = s.type == 'c' ? Pad(std::string(1, static_cast<char>(value)), s) : Number(value, s);
  FUZZ_CHECK(got == model, "format " + format + " of " + std::to_string(value) + " gave \"" + got + "\"");
  // Where the 16-bit rules and C's coincide, C's snprintf agrees too.
  if (s.type != 'c' && !s.alt && s.precision < 0) {
    char c_format[32];
    std::snprintf(c_format, sizeof c_format, "%%%s%s%s%c", s.left ? "-" : "", s.zero ? "0" : "",
                  s.width ? std::to_string(s.width).c_str() : "", s.type);
    char c_out[128];
    bool is_signed = s.type == 'd' || s.type == 'i';
    if (is_signed) {
      long v = s.is_long ? static_cast<int32_t>(value) : static_cast<int16_t>(value);
      std::snprintf(c_out, sizeof c_out, std::string(c_format).insert(std::strlen(c_format) - 1, "l").c_str(), v);
    } else {
      unsigned long v = s.is_long ? value : static_cast<uint16_t>(value);
      std::snprintf(c_out, sizeof c_out, std::string(c_format).insert(std::strlen(c_format) - 1, "l").c_str(), v);
    }
    FUZZ_CHECK(got == c_out, "format " + format + ": snprintf gives \"" + c_out + "\"");
  }
}

}  // namespace

void Wsprintf(const uint8_t* data, size_t size) {
  Input in(data, size);
  switch (in.Byte() % 3) {
    case 0: HostName(in); break;
    case 1: TextFormat(in); break;
    default: NumberFormat(in); break;
  }
}

}  // namespace fuzz
