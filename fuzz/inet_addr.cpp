// inet_addr: any text against a model of the classic forms written from
// their definition, and every address written in each form reading back as
// itself.
#include <cstdio>
#include <vector>

#include "fuzz/targets.h"
#include "w16sock.h"

namespace fuzz {
namespace {

bool Hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The classic forms: one to four parts split by dots, each decimal, 0x
// hexadecimal (at least one digit) or 0 octal, none over 32 bits; then only
// blanks. The last part fills what the others leave: a.b.c.d bytes,
// a.b.c with a 16-bit c, a.b with a 24-bit b, a alone 32 bits.
// Gives the address in host order, or nothing.
bool Model(const std::string& text, uint32_t* out) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\n' || text[end - 1] == '\r'))
    --end;
  std::string body = text.substr(0, end);
  std::vector<uint64_t> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = body.find('.', start);
    std::string part = body.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (part.empty()) return false;
    uint64_t v = 0;
    size_t i = 0;
    unsigned base = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
      base = 16;
      i = 2;
      if (part.size() == 2) return false;
    } else if (part[0] == '0') {
      base = 8;
    }
    for (; i < part.size(); ++i) {
      char c = part[i];
      unsigned d;
      if (base == 16 && Hex(c)) d = c <= '9' ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
      else if (c >= '0' && c <= (base == 8 ? '7' : '9')) d = unsigned(c - '0');
      else return false;
      v = v * base + d;
      if (v > 0xffffffffu) return false;
    }
    parts.push_back(v);
    if (parts.size() > 4) return false;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  const uint64_t last_max[4] = {0xffffffffu, 0xffffffu, 0xffffu, 0xffu};
  size_t n = parts.size();
  for (size_t i = 0; i + 1 < n; ++i)
    if (parts[i] > 0xff) return false;
  if (parts[n - 1] > last_max[n - 1]) return false;
  uint32_t addr = 0;
  for (size_t i = 0; i + 1 < n; ++i) addr |= static_cast<uint32_t>(parts[i]) << (24 - 8 * i);
  addr |= static_cast<uint32_t>(parts[n - 1]);
  *out = addr;
  return true;
}

void CheckText(const std::string& text) {
  uint32_t host = 0;
  bool valid = Model(text, &host);
  DWORD got = inet_addr(text.c_str());
  DWORD expected = valid ? htonl(host) : INADDR_NONE;
  char shown[16];
  std::snprintf(shown, sizeof shown, "%08x", static_cast<unsigned>(ntohl(got)));
  FUZZ_CHECK(got == expected, "\"" + text + "\" gave " + shown);
}

// The address in each classic form and base, all of which read back.
void CheckForms(uint32_t a) {
  const unsigned b[4] = {a >> 24, (a >> 16) & 0xff, (a >> 8) & 0xff, a & 0xff};
  const char* kPart[3] = {"%u", "0x%x", "0%o"};
  for (int base = 0; base < 3; ++base) {
    char text[64];
    std::string f = kPart[base];
    std::snprintf(text, sizeof text, (f + "." + f + "." + f + "." + f).c_str(), b[0], b[1], b[2], b[3]);
    std::string forms[4] = {text, "", "", ""};
    std::snprintf(text, sizeof text, (f + "." + f + "." + f).c_str(), b[0], b[1], a & 0xffff);
    forms[1] = text;
    std::snprintf(text, sizeof text, (f + "." + f).c_str(), b[0], a & 0xffffff);
    forms[2] = text;
    std::snprintf(text, sizeof text, f.c_str(), a);
    forms[3] = text;
    for (const std::string& form : forms) {
      DWORD got = inet_addr(form.c_str());
      FUZZ_CHECK(got == htonl(a), "\"" + form + "\"");
      FUZZ_CHECK(inet_addr((form + " \t").c_str()) == got, "\"" + form + "\" with trailing blanks");
    }
  }
}

}  // namespace

void InetAddr(const uint8_t* data, size_t size) {
  Input in(data, size);
  std::string all(reinterpret_cast<const char*>(data), size);
  CheckText(UpToNul(all));
  if (size >= 4) CheckForms(in.Uint32());
  FUZZ_CHECK(inet_addr(nullptr) == INADDR_NONE, "null text");
}

}  // namespace fuzz
