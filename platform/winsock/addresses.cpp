/*
 * Turns a host name into a list of addresses by trying a literal address, then a hosts file, then
 * the C library's resolver, and converts single addresses to and from text. ResolveAddresses runs
 * all three steps; AddressesAtOnce stops before the resolver, and its result tells whether the
 * question is settled, not whether it succeeded. Each step writes to the caller's AddressList, the
 * two later ones leaving out repeats through Add. No state is kept between calls.
 */
#include "winsock/addresses.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "w16sockerr.h"
#include "winsock/errors.h"
#include "winsock/textfile.h"

namespace w16::sock {
namespace {

// All 16 bytes are compared for IPv4 too, which works because the unused 12 stay zero. The scope
// counts, so fe80::1 on two interfaces makes two entries.
void Add(AddressList* out, const HostAddress& a) {
  for (const HostAddress& have : out->addresses)
    if (have.v6 == a.v6 && have.scope == a.scope && std::memcmp(have.bytes, a.bytes, 16) == 0) return;
  out->addresses.push_back(a);
}

HostAddress V4(const in_addr& in) {
  HostAddress a;
  std::memcpy(a.bytes, &in.s_addr, 4);
  return a;
}

// An IPv6 address with an optional zone: an interface's name or number.
// False when it is no IPv6 address; `*zone_ok` false for an unknown zone.
bool ParseV6(const std::string& text, HostAddress* out, bool* zone_ok) {
  *zone_ok = true;
  size_t percent = text.find('%');
  std::string addr = text.substr(0, percent);
  in6_addr six;
  if (::inet_pton(AF_INET6, addr.c_str(), &six) != 1) return false;
  *out = HostAddress{};
  out->v6 = true;
  std::memcpy(out->bytes, &six, 16);
  if (percent == std::string::npos) return true;
  std::string zone = text.substr(percent + 1);
  // An interface's name is tried first, so it wins over a number. IF_NAMESIZE counts the
  // terminator, so a zone of that length or more cannot be a name.
  unsigned index = zone.empty() || zone.size() >= IF_NAMESIZE ? 0 : ::if_nametoindex(zone.c_str());
  // At most nine digits are read, and 999999999 fits in unsigned. Zone "0" still leaves index 0,
  // which marks the zone as unknown.
  if (index == 0 && !zone.empty() && zone.find_first_not_of("0123456789") == std::string::npos && zone.size() < 10)
    index = static_cast<unsigned>(std::strtoul(zone.c_str(), nullptr, 10));
  if (index == 0) *zone_ok = false;
  out->scope = index;
  return true;
}

int SystemAddresses(const std::string& name, int family, AddressList* out) {
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = family == 4 ? AF_INET : family == 6 ? AF_INET6 : AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  int r = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
  if (r != 0) return WsaFromResolver(r);
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    if (out->canon.empty() && ai->ai_canonname) out->canon = ai->ai_canonname;
    if (ai->ai_family == AF_INET && ai->ai_addrlen >= sizeof(sockaddr_in)) {
      Add(out, V4(reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr));
    } else if (ai->ai_family == AF_INET6 && ai->ai_addrlen >= sizeof(sockaddr_in6)) {
      const sockaddr_in6* six = reinterpret_cast<const sockaddr_in6*>(ai->ai_addr);
      HostAddress a;
      a.v6 = true;
      std::memcpy(a.bytes, &six->sin6_addr, 16);
      a.scope = six->sin6_scope_id;
      Add(out, a);
    }
  }
  ::freeaddrinfo(list);
  if (out->addresses.empty()) return WSANO_DATA;
  if (out->canon.empty()) out->canon = name;
  return 0;
}

}  // namespace

bool FamilyWanted(int family, bool v6) { return family == 0 || (v6 ? family == 6 : family == 4); }

bool LiteralAddress(const std::string& text, int family, AddressList* out, int* error) {
  *out = AddressList{};
  *error = 0;
  // Refused before inet_aton sees it, as some C libraries let it accept an address followed by a
  // blank and more text.
  if (text.empty() || text.find_first_of(" \t\r\n\f\v") != std::string::npos) return false;
  HostAddress a;
  std::string inner = text;
  bool bracketed = text.size() > 2 && text.front() == '[' && text.back() == ']';
  if (bracketed) inner = text.substr(1, text.size() - 2);
  bool zone_ok = true;
  in_addr four;
  if (!bracketed && ::inet_aton(inner.c_str(), &four)) {
    a = V4(four);
  } else if (!ParseV6(inner, &a, &zone_ok)) {
    return false;
  }
  out->canon = text;
  // The text is a literal even when it cannot be used, so both errors still return true with an
  // empty list, and no later source is tried.
  if (!zone_ok) *error = WSAHOST_NOT_FOUND;
  else if (!FamilyWanted(family, a.v6)) *error = WSANO_DATA;
  else out->addresses.push_back(a);
  return true;
}

bool AddressesFromFile(const std::string& path, const std::string& name, int family, AddressList* out) {
  *out = AddressList{};
  const bool read = ForEachFileLine(path, [&](const std::vector<std::string>& w) {
    if (w.size() < 2) return false;
    bool match = false;
    for (size_t i = 1; i < w.size(); ++i) match = match || SameFolded(w[i], name);
    if (!match) return false;
    HostAddress a;
    in_addr four;
    bool zone_ok = true;
    if (::inet_pton(AF_INET, w[0].c_str(), &four) == 1) a = V4(four);
    else if (!ParseV6(w[0], &a, &zone_ok) || !zone_ok) return false;
    if (!FamilyWanted(family, a.v6)) return false;
    if (out->addresses.empty()) out->canon = w[1];
    Add(out, a);
    return false;
  }, name, true);
  return read && !out->addresses.empty();
}

int ResolveAddresses(const std::string& hosts_file, const std::string& name, int family, AddressList* out) {
  int error = 0;
  if (AddressesAtOnce(hosts_file, name, family, out, &error)) return error;
  *out = AddressList{};
  return SystemAddresses(name, family, out);
}

bool AddressesAtOnce(const std::string& hosts_file, const std::string& name, int family, AddressList* out,
                     int* error) {
  *out = AddressList{};
  *error = 0;
  if (name.empty()) {
    *error = WSAHOST_NOT_FOUND;
    return true;
  }
  if (LiteralAddress(name, family, out, error)) return true;
  // A failed file lookup settles nothing: a host listed only with IPv4 still goes on to the
  // resolver when IPv6 is asked for.
  if (!hosts_file.empty() && AddressesFromFile(hosts_file, name, family, out)) return true;
  *out = AddressList{};
  // The system's own files are left to the C library, which sorts what they
  // give by RFC 6724.
  return false;
}

bool ParseAddressText(const char* text, bool v6, uint8_t* out) {
  return text && ::inet_pton(v6 ? AF_INET6 : AF_INET, text, out) == 1;
}

bool FormatAddress(bool v6, const uint8_t* bytes, uint32_t scope, char* out, size_t size) {
  char text[INET6_ADDRSTRLEN];
  if (!::inet_ntop(v6 ? AF_INET6 : AF_INET, bytes, text, sizeof text)) return false;
  std::string whole = text;
  if (v6 && scope != 0) {
    char name[IF_NAMESIZE];
    whole += '%';
    whole += ::if_indextoname(scope, name) ? std::string(name) : std::to_string(scope);
  }
  if (whole.size() + 1 > size) return false;
  std::memcpy(out, whole.c_str(), whole.size() + 1);
  return true;
}

}  // namespace w16::sock
