/*
 * Answers service and host lookups from local files or through the C library, and turns each
 * outcome into a Winsock error code. ResolveService and ResolveHost go all the way and may block;
 * ServiceAtOnce and HostAtOnce try only what is quick, and a false from them means the caller
 * still has to run the matching Resolve call. Both pairs share the file and system helpers below,
 * which keep ports in host byte order and IPv4 addresses in network byte order.
 */
#include "winsock/resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "w16sockerr.h"
#include "winsock/errors.h"
#include "winsock/nsswitch.h"
#include "winsock/textfile.h"

namespace w16::sock {
namespace {

// "37/tcp" into its port and protocol.
bool ParsePortProto(const std::string& word, uint16_t* port, std::string* proto) {
  size_t slash = word.find('/');
  // At most five digits may precede the slash, so the value cannot pass 99999 and the sum below
  // cannot overflow; the range check then refuses 65536 and up. For "37/tcp" the slash is at 2 and
  // the port is 37.
  if (slash == 0 || slash == std::string::npos || slash + 1 == word.size() || slash > 5) return false;
  unsigned value = 0;
  for (size_t i = 0; i < slash; ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    value = value * 10 + static_cast<unsigned>(word[i] - '0');
  }
  if (value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  *proto = word.substr(slash + 1);
  return true;
}

int ServiceFromFile(const std::string& path, const std::string& name, const std::string* proto,
                    ServiceEntry* out) {
  bool found = false;
  const bool read = ForEachFileLine(path, [&](const std::vector<std::string>& w) {
    ServiceEntry e;
    if (w.size() < 2 || !ParsePortProto(w[1], &e.port, &e.proto)) return false;
    // Without a wanted protocol the first line that fits the name decides, whichever protocol it
    // has.
    if (proto && e.proto != *proto) return false;
    // Service names and aliases are compared exactly, unlike host names, which are compared
    // without regard to case.
    bool match = w[0] == name;
    for (size_t i = 2; i < w.size(); ++i) match = match || w[i] == name;
    if (!match) return false;
    e.name = w[0];
    e.aliases.assign(w.begin() + 2, w.end());
    *out = std::move(e);
    found = true;
    return true;
  }, name);
  // An unreadable file is told apart from one that lacks the service.
  if (!read) return WSANO_RECOVERY;
  return found ? 0 : WSANO_DATA;
}

int ServiceFromSystem(const std::string& name, const std::string* proto, ServiceEntry* out) {
  std::vector<char> buf(4096);
  for (int attempt = 0; attempt < 2; ++attempt) {
    servent entry;
    servent* result = nullptr;
    int r = ::getservbyname_r(name.c_str(), proto ? proto->c_str() : nullptr, &entry, buf.data(), buf.size(),
                              &result);
    // The buffer was too small for the entry: one retry with 64 KB, and a second ERANGE leaves the
    // loop as WSANO_RECOVERY.
    if (r == ERANGE) {
      buf.resize(65536);
      continue;
    }
    if (r != 0) return WSANO_RECOVERY;
    if (!result) return WSANO_DATA;
    out->name = result->s_name ? result->s_name : name;
    out->aliases.clear();
    for (char** a = result->s_aliases; a && *a; ++a) out->aliases.push_back(*a);
    out->port = ntohs(static_cast<uint16_t>(result->s_port));
    out->proto = result->s_proto ? result->s_proto : "";
    return 0;
  }
  return WSANO_RECOVERY;
}

void AddAddress(HostEntry* out, uint32_t addr) {
  if (std::find(out->addresses.begin(), out->addresses.end(), addr) == out->addresses.end())
    out->addresses.push_back(addr);
}

// An IPv4 address of a hosts line. The system's own file also gives IPv4
// answers for the IPv6 loopback and for mapped IPv4 addresses, as the C
// library reads it.
bool LineAddress(const std::string& word, bool system, in_addr* addr) {
  if (::inet_pton(AF_INET, word.c_str(), addr) == 1) return true;
  in6_addr six;
  // A file of our own counts IPv4 addresses only; the IPv6 forms below are for the system's file.
  if (!system || ::inet_pton(AF_INET6, word.c_str(), &six) != 1) return false;
  if (IN6_IS_ADDR_LOOPBACK(&six)) {
    addr->s_addr = htonl(INADDR_LOOPBACK);
    return true;
  }
  if (IN6_IS_ADDR_V4MAPPED(&six)) {
    std::memcpy(&addr->s_addr, &six.s6_addr[12], 4);
    return true;
  }
  return false;
}

// Every line that names the host adds its address, in the file's order.
bool HostFromFile(const std::string& path, const std::string& name, bool system, HostEntry* out) {
  const bool read = ForEachFileLine(path, [&](const std::vector<std::string>& w) {
    in_addr addr;
    if (w.size() < 2 || !LineAddress(w[0], system, &addr)) return false;
    bool match = false;
    for (size_t i = 1; i < w.size(); ++i) match = match || SameFolded(w[i], name);
    if (!match) return false;
    // The first matching line sets the name and aliases; later ones add only their address.
    if (out->addresses.empty()) {
      out->name = w[1];
      out->aliases.assign(w.begin() + 2, w.end());
    }
    AddAddress(out, addr.s_addr);
    return false;
  }, name, true);
  // An unreadable file and a host it does not name look the same here, so either way the caller
  // goes on to its next source.
  return read && !out->addresses.empty();
}

int HostFromSystem(const std::string& name, HostEntry* out) {
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  // With one socket type asked for, getaddrinfo does not repeat each address for stream, datagram
  // and raw sockets.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  int r = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
  if (r != 0) return WsaFromResolver(r);
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    if (ai->ai_family != AF_INET || ai->ai_addrlen < sizeof(sockaddr_in)) continue;
    // The canonical name comes with the first entry of the list only; if there is none, the name
    // asked for stands in below.
    if (out->name.empty() && ai->ai_canonname) out->name = ai->ai_canonname;
    AddAddress(out, reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr);
  }
  ::freeaddrinfo(list);
  if (out->addresses.empty()) return WSANO_DATA;
  if (out->name.empty()) out->name = name;
  return 0;
}

}  // namespace

// A services file of our own has the last word: a miss there is not passed on to the system's
// database.
int ResolveService(const std::string& services_file, const std::string& name, const std::string* proto,
                   ServiceEntry* out) {
  if (name.empty()) return WSANO_DATA;
  if (!services_file.empty()) return ServiceFromFile(services_file, name, proto, out);
  return ServiceFromSystem(name, proto, out);
}

// Here a miss in our own hosts file does go on to the system, with the result cleared in between.
int ResolveHost(const std::string& hosts_file, const std::string& name, HostEntry* out) {
  *out = HostEntry{};
  if (name.empty()) return WSAHOST_NOT_FOUND;
  if (!hosts_file.empty() && HostFromFile(hosts_file, name, false, out)) return 0;
  *out = HostEntry{};
  return HostFromSystem(name, out);
}

// The order is wrapped in a function so that building this default argument does not read the
// switch; that waits until order() is called.
SystemSource SystemServices() { return SystemSource{[] { return SystemNssOrder("services"); }, "/etc/services"}; }

SystemSource SystemHosts() { return SystemSource{[] { return SystemNssOrder("hosts"); }, "/etc/hosts"}; }

bool ServiceAtOnce(const std::string& services_file, const std::string& name, const std::string* proto,
                   ServiceEntry* out, int* error, const SystemSource& system) {
  if (name.empty() || !services_file.empty()) {
    *error = ResolveService(services_file, name, proto, out);
    return true;
  }
  NssOrder order = system.order();
  // Only a hit is final. A miss leaves the result untouched, and a later source such as DNS or NIS
  // may still know the service.
  if (order.files_first && ServiceFromFile(system.file, name, proto, out) == 0) {
    *error = 0;
    return true;
  }
  if (order.local_only) {
    // Local files alone, even through the C library: nothing there can block.
    *error = ServiceFromSystem(name, proto, out);
    return true;
  }
  return false;
}

bool HostAtOnce(const std::string& hosts_file, const std::string& name, HostEntry* out, int* error,
                const SystemSource& system) {
  *out = HostEntry{};
  *error = 0;
  if (name.empty()) {
    *error = WSAHOST_NOT_FOUND;
    return true;
  }
  if (!hosts_file.empty() && HostFromFile(hosts_file, name, false, out)) return true;
  *out = HostEntry{};
  // A dotted address in any of its classic forms, as the system's resolver
  // takes it; text with blanks is left to the resolver.
  in_addr addr;
  // inet_aton also takes short forms, so "10.1" becomes 10.0.0.1. It may stop at a blank and
  // accept what came before, hence the check for blanks first.
  if (name.find_first_of(" \t\r\n\f\v") == std::string::npos && ::inet_aton(name.c_str(), &addr)) {
    out->name = name;
    out->addresses.push_back(addr.s_addr);
    return true;
  }
  // Passing true lets IPv6 loopback and mapped lines count, so that this answer agrees with the C
  // library's.
  if (system.order().files_first && HostFromFile(system.file, name, true, out)) return true;
  *out = HostEntry{};
  return false;
}

}  // namespace w16::sock
