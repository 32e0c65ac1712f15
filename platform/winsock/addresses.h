// Every address of a host, of either family, for the lookup in the manner of
// getaddrinfo: a literal address, a hosts file of our own, the system's
// resolver. Plain data in and out; no system type crosses this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace w16::sock {

// Network byte order; an IPv4 address fills the first 4 bytes.
struct HostAddress {
  bool v6 = false;
  uint8_t bytes[16] = {};
  uint32_t scope = 0;  // an IPv6 link-local address's interface
};

struct AddressList {
  std::string canon;                    // the host's name as the source gives it
  std::vector<HostAddress> addresses;  // in the source's order, no repeats
};

// Which families a lookup asks for: 0 both, 4 or 6 one.
bool FamilyWanted(int family, bool v6);

// True when `text` is a literal address: IPv4 in its classic forms, IPv6
// with an optional zone ("fe80::1%lo"), IPv6 in brackets. `*error` is then
// 0, WSANO_DATA when its family is not asked for, or WSAHOST_NOT_FOUND for a
// zone that names no interface.
bool LiteralAddress(const std::string& text, int family, AddressList* out, int* error);

// The lines of a hosts file that name the host, IPv4 and IPv6, in the file's
// order; false when none of the families asked for is there.
bool AddressesFromFile(const std::string& path, const std::string& name, int family, AddressList* out);

// May block: a literal, our hosts file, then the system's resolver
// (getaddrinfo, which orders the addresses by RFC 6724). 0, or
// WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_DATA, WSANO_RECOVERY.
int ResolveAddresses(const std::string& hosts_file, const std::string& name, int family, AddressList* out);
// What needs no resolver: a literal, or our hosts file naming the host.
bool AddressesAtOnce(const std::string& hosts_file, const std::string& name, int family, AddressList* out,
                     int* error);

// Address text: parses one family's standard form; formats the standard
// form, with "%" and the interface's name (else number) for a zone. False
// when it is no such address or the text does not fit.
bool ParseAddressText(const char* text, bool v6, uint8_t* out);
bool FormatAddress(bool v6, const uint8_t* bytes, uint32_t scope, char* out, size_t size);

}  // namespace w16::sock
