// The lookups themselves, run on a resolver thread: the services database
// (or a services file of our own) and the hosts (a hosts file of our own
// first, then the system's resolver). Plain data in and out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace w16::sock {

struct ServiceEntry {
  std::string name;
  std::vector<std::string> aliases;
  uint16_t port = 0;  // host byte order
  std::string proto;
};

struct HostEntry {
  std::string name;
  std::vector<std::string> aliases;
  std::vector<uint32_t> addresses;  // network byte order, first first, no repeats
};

// 0, or WSANO_DATA (no such service), WSANO_RECOVERY (the database cannot
// be read). An empty `services_file` means the system's database; `proto`
// nullptr matches any protocol.
int ResolveService(const std::string& services_file, const std::string& name, const std::string* proto,
                   ServiceEntry* out);
// 0, or WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_DATA, WSANO_RECOVERY. A
// non-empty `hosts_file` is consulted before the system's resolver.
int ResolveHost(const std::string& hosts_file, const std::string& name, HostEntry* out);

}  // namespace w16::sock
