// The services file of our own and the service entry laid out in the
// caller's buffer. Checked against the file's definition ("name port/proto
// aliases...": the first entry whose name or alias is the name exactly, and
// whose protocol is the one asked for, wins; a malformed line is skipped)
// and for the entry lying wholly within the reply and the buffer.
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/lookup.h"
#include "fuzz/targets.h"
#include "w16sock.h"

namespace fuzz {
namespace {

// The other fields mean something when found is true; otherwise they keep their defaults.
struct Expected {
  bool found = false;
  std::string name, proto;
  std::vector<std::string> aliases;
  uint16_t port = 0;
};

// Splits at the first slash: "37/tcp" gives 37 and "tcp", while "/tcp", "37/" and "3x/tcp" are
// refused. The outputs are written on success alone.
bool PortProto(const std::string& word, uint16_t* port, std::string* proto) {
  size_t slash = word.find('/');
  // At most five digits pass, so the sum below stays under 100000 and cannot overflow before the
  // check against 65535.
  if (slash == std::string::npos || slash < 1 || slash > 5 || slash + 1 == word.size()) return false;
  unsigned v = 0;
  for (size_t i = 0; i < slash; ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    v = v * 10 + unsigned(word[i] - '0');
  }
  if (v > 65535) return false;
  *port = static_cast<uint16_t>(v);
  *proto = word.substr(slash + 1);
  return true;
}

// The model answer, worked out straight from the text to be compared with what the lookup returns.
// A null proto accepts whichever protocol comes first.
Expected FromFile(const std::string& text, const std::string& name, const char* proto) {
  Expected e;
  for (const auto& w : FileWords(text)) {
    uint16_t port;
    std::string p;
    if (w.size() < 2 || !PortProto(w[1], &port, &p)) continue;
    if (proto && p != proto) continue;
    bool match = false;
    // Word 1 is the port and protocol, so it does not count as a name: in "time 37/tcp clock",
    // both "time" and "clock" match, "37/tcp" does not.
    for (size_t i = 0; i < w.size(); ++i) match = match || (i != 1 && w[i] == name);
    if (!match) continue;
    e.found = true;
    // The reply holds C strings, which end at a NUL, so the expected words are cut there too.
    e.name = UpToNul(w[0]);
    e.proto = UpToNul(p);
    e.port = port;
    for (size_t i = 2; i < w.size(); ++i) e.aliases.push_back(UpToNul(w[i]));
    break;
  }
  return e;
}

}  // namespace

void Services(const uint8_t* data, size_t size) {
  Input in(data, size);
  uint8_t buf_choice = in.Byte();
  uint8_t name_choice = in.Byte();
  uint8_t proto_choice = in.Byte();
  std::string typed = UpToNul(in.Until('\n'));
  std::string file = in.Rest();

  auto lines = FileWords(file);
  std::string name = ChooseName(typed, lines, name_choice);
  const char* kProtos[] = {"tcp", "udp", nullptr, ""};
  const char* proto = kProtos[proto_choice % 4];
  Expected expected;
  // With an empty name the file is not searched, and the lookup is expected to report no data.
  if (!name.empty()) expected = FromFile(file, name, proto);

  FreshPlatform(false, file);
  // Choices below 0xF0 are the size itself, 0 to 239 bytes, which tries buffers too small for the
  // entry; the rest give the full documented size.
  int buflen = buf_choice >= 0xF0 ? MAXGETHOSTSTRUCT : buf_choice;
  // Shifts the buffer by 0 to 7 bytes, so that unaligned addresses are tried as well. The
  // allocation ends exactly where the buffer does, which lets a memory checker notice a write past
  // it.
  size_t offset = name_choice & 7;
  std::unique_ptr<char[]> raw(new char[static_cast<size_t>(buflen) + offset]);
  // A known pattern makes stray writes visible, both before the buffer and inside it after a
  // failed lookup.
  std::memset(raw.get(), 0xA5, static_cast<size_t>(buflen) + offset);
  char* buf = raw.get() + offset;

  LookupReply r = LookUp(false, name.c_str(), proto, buf, buflen);
  FUZZ_CHECK(r.started, "not started: error " + std::to_string(r.start_error));
  for (size_t i = 0; i < offset; ++i) FUZZ_CHECK(raw[i] == static_cast<char>(0xA5), "written before the buffer");
  // A name that is in the file may still fail for lack of room, but for no other reason.
  if (expected.found)
    FUZZ_CHECK(r.error == 0 || r.error == WSAENOBUFS, "\"" + name + "\" is in the file, yet error " + std::to_string(r.error));
  else
    FUZZ_CHECK(r.error == WSANO_DATA, "\"" + name + "\" is not in the file, yet error " + std::to_string(r.error));
  if (r.error != 0) {
    FUZZ_CHECK(r.error == WSANO_DATA || r.error == WSAENOBUFS, "error " + std::to_string(r.error));
    for (int i = 0; i < buflen; ++i) FUZZ_CHECK(buf[i] == static_cast<char>(0xA5), "a failed lookup wrote");
    // When the buffer is too small the reply's length tells the size needed, which must exceed
    // what was given.
    if (r.error == WSAENOBUFS) FUZZ_CHECK(r.length > buflen, "too small, yet needs " + std::to_string(r.length));
    else FUZZ_CHECK(r.length == 0, "an error reply with a length");
    return;
  }
  FUZZ_CHECK(r.length <= buflen && r.length >= sizeof(servent), "reply length " + std::to_string(r.length));
  // Copied out because the shifted buffer may not be aligned for a servent. The pointers inside
  // still point into the caller's buffer, and the checks below require their strings to lie within
  // the reply's length.
  servent s;
  std::memcpy(&s, buf, sizeof s);
  std::string got_name, got_proto;
  std::vector<std::string> aliases;
  FUZZ_CHECK(StringWithin(buf, r.length, s.s_name, &got_name), "s_name outside the reply");
  FUZZ_CHECK(StringWithin(buf, r.length, s.s_proto, &got_proto), "s_proto outside the reply");
  FUZZ_CHECK(StringsWithin(buf, r.length, s.s_aliases, &aliases), "s_aliases outside the reply");
  FUZZ_CHECK(got_name == expected.name && got_proto == expected.proto && aliases == expected.aliases,
             "entry " + Show(got_name) + " " + Show(got_proto) + " " + Show(aliases) + " for " + Show(name) +
                 ", not " + Show(expected.name) + " " + Show(expected.proto) + " " + Show(expected.aliases));
  // The entry holds the port in network order, the expected one is in host order.
  FUZZ_CHECK(ntohs(static_cast<WORD>(s.s_port)) == expected.port,
             "port " + std::to_string(ntohs(static_cast<WORD>(s.s_port))) + ", not " + std::to_string(expected.port));
}

}  // namespace fuzz
