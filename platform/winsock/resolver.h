// The lookups themselves: the services database (or a services file of our
// own) and the hosts (a hosts file of our own first, then the system's
// resolver). Plain data in and out. The Resolve calls may block and run on a
// resolver thread; the AtOnce calls answer from local files alone, on the
// loop's thread, when they can.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "winsock/nsswitch.h"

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

// The system's side of a lookup: the name service switch's order for the
// database, asked only when it matters, and the file its "files" source
// reads.
struct SystemSource {
  std::function<NssOrder()> order;
  std::string file;
};
SystemSource SystemServices();
SystemSource SystemHosts();

// True, with `*error` and `*out` as Resolve* would give them, when the answer
// is known without asking anything that may block: a services file of our
// own; the system's services file when the name service switch asks it
// first and it has the entry, or asks local files only.
bool ServiceAtOnce(const std::string& services_file, const std::string& name, const std::string* proto,
                   ServiceEntry* out, int* error, const SystemSource& system = SystemServices());
// Likewise: a hosts file of our own that names the host, a dotted address,
// or the system's hosts file when the switch asks it first and it names the
// host. A name found nowhere of these is left to the resolver.
bool HostAtOnce(const std::string& hosts_file, const std::string& name, HostEntry* out, int* error,
                const SystemSource& system = SystemHosts());

}  // namespace w16::sock
