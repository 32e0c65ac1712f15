// The hosts file of our own and the host entry laid out in the caller's
// buffer. Checked against the file's definition: every line naming the host
// adds its address in the file's order without repeats, the entry takes the
// first such line's names; the entry lies wholly within the reply's length
// and the buffer, and a buffer too small is left untouched with the length
// it needs in the reply.
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/lookup.h"
#include "fuzz/posix.h"
#include "fuzz/targets.h"
#include "w16sock.h"

namespace fuzz {
namespace {

struct Expected {
  bool found = false;
  std::string name;
  std::vector<std::string> aliases;
  std::vector<uint32_t> addresses;  // network order
};

std::string Cstr(const std::string& s) { return UpToNul(s); }

Expected FromFile(const std::string& text, const std::string& name) {
  Expected e;
  for (const auto& w : FileWords(text)) {
    uint32_t address;
    if (w.size() < 2 || !SystemIPv4(w[0], &address)) continue;
    bool match = false;
    for (size_t i = 1; i < w.size(); ++i) match = match || SameName(w[i], name);
    if (!match) continue;
    if (!e.found) {
      e.found = true;
      e.name = Cstr(w[1]);
      for (size_t i = 2; i < w.size(); ++i) e.aliases.push_back(Cstr(w[i]));
    }
    bool seen = false;
    for (uint32_t x : e.addresses) seen = seen || x == address;
    if (!seen) e.addresses.push_back(address);
  }
  return e;
}

struct Entry {
  std::string name;
  std::vector<std::string> aliases;
  std::vector<uint32_t> addresses;
};

// Reads the entry at `buf` and checks that it lies within `length`.
Entry ReadEntry(const char* buf, size_t length) {
  Entry e;
  hostent h;
  FUZZ_CHECK(length >= sizeof h, "reply length " + std::to_string(length) + " shorter than the entry");
  std::memcpy(&h, buf, sizeof h);
  FUZZ_CHECK(h.h_addrtype == AF_INET && h.h_length == 4, "address type and length");
  FUZZ_CHECK(StringWithin(buf, length, h.h_name, &e.name), "h_name outside the reply");
  FUZZ_CHECK(StringsWithin(buf, length, h.h_aliases, &e.aliases), "h_aliases outside the reply");
  const char* at = reinterpret_cast<const char*>(h.h_addr_list);
  for (;;) {
    FUZZ_CHECK(Within(buf, length, at, sizeof(char*)), "h_addr_list outside the reply");
    char* item;
    std::memcpy(&item, at, sizeof item);
    if (!item) break;
    FUZZ_CHECK(Within(buf, length, item, 4), "an address outside the reply");
    uint32_t a;
    std::memcpy(&a, item, 4);
    e.addresses.push_back(a);
    at += sizeof(char*);
  }
  FUZZ_CHECK(!e.addresses.empty(), "an entry without an address");
  return e;
}

}  // namespace

void Hosts(const uint8_t* data, size_t size) {
  Input in(data, size);
  uint8_t buf_choice = in.Byte();
  uint8_t name_choice = in.Byte();
  std::string typed = UpToNul(in.Until('\n'));
  std::string file = in.Rest();

  auto lines = FileWords(file);
  std::string name = ChooseName(typed, lines, name_choice);
  Expected expected = FromFile(file, name);

  FreshPlatform(true, file);
  int buflen = buf_choice >= 0xF0 ? MAXGETHOSTSTRUCT : buf_choice * 2;
  size_t offset = name_choice & 7;  // the caller's buffer need not be aligned
  std::unique_ptr<char[]> raw(new char[static_cast<size_t>(buflen) + offset]);
  std::memset(raw.get(), 0xA5, static_cast<size_t>(buflen) + offset);
  char* buf = raw.get() + offset;

  LookupReply r = LookUp(true, name.c_str(), nullptr, buf, buflen);
  FUZZ_CHECK(r.started, "not started: error " + std::to_string(r.start_error));
  for (size_t i = 0; i < offset; ++i) FUZZ_CHECK(raw[i] == static_cast<char>(0xA5), "written before the buffer");
  if (r.error == WSAENOBUFS) {
    FUZZ_CHECK(r.length > buflen, "too small a buffer, yet it needs only " + std::to_string(r.length));
    for (int i = 0; i < buflen; ++i) FUZZ_CHECK(buf[i] == static_cast<char>(0xA5), "a buffer too small was written");
    // The length it asked for is enough, at the same alignment: the
    // entry's arrays are aligned within the buffer.
    std::unique_ptr<char[]> raw_bigger(new char[r.length + offset]);
    char* bigger = raw_bigger.get() + offset;
    LookupReply again = LookUp(true, name.c_str(), nullptr, bigger, r.length);
    FUZZ_CHECK(again.started && again.error == 0 && again.length == r.length,
               "the length asked for did not do: error " + std::to_string(again.error) + ", length " +
                   std::to_string(again.length) + " of " + std::to_string(r.length));
    Entry e = ReadEntry(bigger, again.length);
    if (expected.found) FUZZ_CHECK(e.addresses == expected.addresses, "addresses of " + name);
    return;
  }
  if (expected.found) {
    FUZZ_CHECK(r.error == 0, "\"" + name + "\" is in the file, yet error " + std::to_string(r.error));
  }
  if (r.error != 0) {
    FUZZ_CHECK(r.length == 0, "an error reply with a length");
    for (int i = 0; i < buflen; ++i) FUZZ_CHECK(buf[i] == static_cast<char>(0xA5), "a failed lookup wrote");
    if (name.empty()) FUZZ_CHECK(r.error == WSAHOST_NOT_FOUND, "the empty name");
    return;
  }
  FUZZ_CHECK(r.length <= buflen, "reply length " + std::to_string(r.length) + " past the buffer");
  Entry e = ReadEntry(buf, r.length);
  for (size_t i = 1; i < e.addresses.size(); ++i)
    for (size_t j = 0; j < i; ++j) FUZZ_CHECK(e.addresses[i] != e.addresses[j], "a repeated address");
  if (expected.found) {
    FUZZ_CHECK(e.name == expected.name, "name \"" + e.name + "\", not \"" + expected.name + "\"");
    FUZZ_CHECK(e.aliases == expected.aliases,
               "aliases of " + Show(name) + ": " + Show(e.aliases) + ", not " + Show(expected.aliases));
    FUZZ_CHECK(e.addresses == expected.addresses, "addresses of " + name);
  }
}

}  // namespace fuzz
