// Every address of a host from the hosts file of our own, laid out as a
// chain of addrinfo entries in the caller's buffer. Checked against the
// file's definition: the lines naming the host give their IPv4 and IPv6
// addresses of the family asked for, in the file's order, without repeats;
// the chain lies wholly within the reply's length and the buffer, each entry
// with a socket address of its family; entries that do not fit are left
// out, never cut; a buffer too small for one is left untouched.
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/lookup.h"
#include "fuzz/posix.h"
#include "fuzz/targets.h"
#include "w16api.h"
#include "w16sock.h"

namespace fuzz {
namespace {

constexpr UINT WM_REPLY = WM_USER + 7;

// An IPv6 address with another zone is another address.
struct Address {
  int family = 0;
  uint8_t bytes[16] = {};
  DWORD scope = 0;
  bool operator==(const Address& o) const {
    return family == o.family && scope == o.scope && std::memcmp(bytes, o.bytes, 16) == 0;
  }
};

// The file's answer, or `exact` false when a line's zone makes it depend on
// the machine's interfaces.
struct Expected {
  bool exact = true;
  std::vector<Address> addresses;
};

bool Wanted(int asked, int family) { return asked == AF_UNSPEC || asked == family; }

Expected FromFile(const std::string& text, const std::string& name, int asked) {
  Expected e;
  for (const auto& w : FileWords(text)) {
    if (w.size() < 2) continue;
    bool match = false;
    for (size_t i = 1; i < w.size(); ++i) match = match || SameName(w[i], name);
    if (!match) continue;
    Address a;
    uint32_t four;
    if (SystemIPv4(w[0], &four)) {
      a.family = AF_INET;
      std::memcpy(a.bytes, &four, 4);
    } else if (w[0].find('%') != std::string::npos) {
      e.exact = false;
      continue;
    } else if (inet_pton(AF_INET6, w[0].c_str(), a.bytes) == 1) {
      a.family = AF_INET6;
    } else {
      continue;
    }
    if (!Wanted(asked, a.family)) continue;
    bool seen = false;
    for (const Address& x : e.addresses) seen = seen || x == a;
    if (!seen) e.addresses.push_back(a);
  }
  return e;
}

// The chain at `buf`, checked to lie within `length`.
std::vector<Address> ReadChain(const char* buf, size_t length, int asked) {
  std::vector<Address> out;
  const char* at = buf;
  while (at) {
    FUZZ_CHECK(Within(buf, length, at, sizeof(addrinfo)), "an entry outside the reply");
    FUZZ_CHECK(out.size() < MAXGETADDRINFOSTRUCT, "a chain that does not end");
    addrinfo ai;
    std::memcpy(&ai, at, sizeof ai);
    FUZZ_CHECK(ai.ai_family == AF_INET || ai.ai_family == AF_INET6, "family " + std::to_string(ai.ai_family));
    FUZZ_CHECK(Wanted(asked, ai.ai_family), "a family not asked for");
    FUZZ_CHECK(ai.ai_socktype == SOCK_DGRAM, "the hints' socket type");
    unsigned want = ai.ai_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    FUZZ_CHECK(ai.ai_addrlen == want, "address length " + std::to_string(ai.ai_addrlen));
    const char* sa = reinterpret_cast<const char*>(ai.ai_addr);
    FUZZ_CHECK(Within(buf, length, sa, want), "a socket address outside the reply");
    Address a;
    a.family = ai.ai_family;
    INT16 sa_family;
    std::memcpy(&sa_family, sa, sizeof sa_family);
    FUZZ_CHECK(sa_family == ai.ai_family, "the socket address's own family");
    if (a.family == AF_INET) {
      sockaddr_in sin;
      std::memcpy(&sin, sa, sizeof sin);
      FUZZ_CHECK(ntohs(sin.sin_port) == 123, "the port asked for");
      std::memcpy(a.bytes, &sin.sin_addr.s_addr, 4);
    } else {
      sockaddr_in6 six;
      std::memcpy(&six, sa, sizeof six);
      FUZZ_CHECK(ntohs(six.sin6_port) == 123, "the port asked for");
      std::memcpy(a.bytes, six.sin6_addr.s6_addr, 16);
      a.scope = six.sin6_scope_id;
    }
    for (const Address& x : out) FUZZ_CHECK(!(x == a), "a repeated address");
    out.push_back(a);
    at = reinterpret_cast<const char*>(ai.ai_next);
  }
  return out;
}

HWND g_window = 0;
LPARAM g_reply = 0;
bool g_replied = false;

LRESULT ReplyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_REPLY) {
    FUZZ_CHECK(!g_replied, "a second reply");
    g_replied = true;
    g_reply = lParam;
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void Addresses(const uint8_t* data, size_t size) {
  Input in(data, size);
  uint8_t buf_choice = in.Byte();
  uint8_t name_choice = in.Byte();
  uint8_t family_choice = in.Byte();
  std::string typed = UpToNul(in.Until('\n'));
  std::string file = in.Rest();

  auto lines = FileWords(file);
  std::string name = ChooseName(typed, lines, name_choice);
  int asked = family_choice % 3 == 0 ? AF_UNSPEC : family_choice % 3 == 1 ? AF_INET : AF_INET6;
  // A literal is its own answer, not the file's.
  uint32_t four;
  bool literal = name.find(':') != std::string::npos || SystemIPv4(name, &four) ||
                 (!name.empty() && name[0] >= '0' && name[0] <= '9');
  Expected expected = FromFile(file, name, asked);

  FreshPlatform(true, file);
  WNDCLASS wc{};
  wc.lpfnWndProc = ReplyProc;
  wc.lpszClassName = "FuzzAddresses";
  FUZZ_CHECK(RegisterClass(&wc) != 0, "RegisterClass");
  g_window = CreateWindow("FuzzAddresses", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  FUZZ_CHECK(NetworkIsolated(), "a host lookup outside a network namespace of our own");

  int buflen = buf_choice >= 0xF0 ? MAXGETADDRINFOSTRUCT : buf_choice * 2;
  size_t offset = name_choice & 7;  // the caller's buffer need not be aligned
  std::unique_ptr<char[]> raw(new char[static_cast<size_t>(buflen) + offset]);
  std::memset(raw.get(), 0xA5, static_cast<size_t>(buflen) + offset);
  char* buf = raw.get() + offset;

  addrinfo hints{};
  hints.ai_family = asked;
  hints.ai_socktype = SOCK_DGRAM;
  g_replied = false;
  HANDLE task = WSAAsyncGetAddrInfo(g_window, WM_REPLY, name.c_str(), "123", &hints, buf, buflen);
  FUZZ_CHECK(task != 0, "not started: error " + std::to_string(WSAGetLastError()));
  MSG m;
  while (!g_replied && GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
  FUZZ_CHECK(g_replied, "the loop ended before the reply");
  size_t length = LOWORD(g_reply);
  int error = HIWORD(g_reply);
  for (size_t i = 0; i < offset; ++i) FUZZ_CHECK(raw[i] == static_cast<char>(0xA5), "written before the buffer");
  if (error != 0) {
    for (int i = 0; i < buflen; ++i) FUZZ_CHECK(buf[i] == static_cast<char>(0xA5), "a failed lookup wrote");
    FUZZ_CHECK(literal || !expected.exact || expected.addresses.empty() || error == WSAENOBUFS,
               "\"" + name + "\" is in the file, yet error " + std::to_string(error));
    return;
  }
  FUZZ_CHECK(length <= static_cast<size_t>(buflen), "reply length past the buffer");
  std::vector<Address> got = ReadChain(buf, length, asked);
  FUZZ_CHECK(!got.empty(), "a reply without an address");
  if (!literal && expected.exact && !expected.addresses.empty()) {
    // The first addresses, as many as fit, in the file's order.
    FUZZ_CHECK(got.size() <= expected.addresses.size(), "more addresses than the file gives");
    for (size_t i = 0; i < got.size(); ++i) FUZZ_CHECK(got[i] == expected.addresses[i], "address " + std::to_string(i));
    if (buflen == MAXGETADDRINFOSTRUCT && expected.addresses.size() <= 40)
      FUZZ_CHECK(got.size() == expected.addresses.size(), "addresses left out of a buffer with room");
  }
}

}  // namespace fuzz
