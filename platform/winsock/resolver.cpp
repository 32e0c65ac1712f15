#include "winsock/resolver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "w16sockerr.h"
#include "winsock/errors.h"

namespace w16::sock {
namespace {

// Files are data from outside: only regular files, only so much of them,
// and overlong lines are skipped.
constexpr size_t kMaxFileBytes = 1 << 20;
constexpr size_t kMaxLineBytes = 1024;

bool ReadTextFile(const std::string& path, std::string* text) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) < 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  text->clear();
  char chunk[4096];
  while (text->size() < kMaxFileBytes) {
    ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, kMaxFileBytes - text->size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text->append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// The blank-separated words of each line, without its comment.
template <typename Fn>
void ForEachLine(const std::string& text, Fn fn) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    if (end - pos <= kMaxLineBytes) {
      std::string line = text.substr(pos, end - pos);
      line = line.substr(0, line.find('#'));
      std::vector<std::string> words;
      // strchr would find a NUL byte in its own terminator: test blanks
      // one by one, so a NUL stays part of its word.
      auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
      size_t i = 0;
      while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
      }
      if (!words.empty() && fn(words)) return;
    }
    pos = end + 1;
  }
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// "37/tcp" into its port and protocol.
bool ParsePortProto(const std::string& word, uint16_t* port, std::string* proto) {
  size_t slash = word.find('/');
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
  std::string text;
  if (!ReadTextFile(path, &text)) return WSANO_RECOVERY;
  bool found = false;
  ForEachLine(text, [&](const std::vector<std::string>& w) {
    ServiceEntry e;
    if (w.size() < 2 || !ParsePortProto(w[1], &e.port, &e.proto)) return false;
    if (proto && e.proto != *proto) return false;
    bool match = w[0] == name;
    for (size_t i = 2; i < w.size(); ++i) match = match || w[i] == name;
    if (!match) return false;
    e.name = w[0];
    e.aliases.assign(w.begin() + 2, w.end());
    *out = std::move(e);
    found = true;
    return true;
  });
  return found ? 0 : WSANO_DATA;
}

int ServiceFromSystem(const std::string& name, const std::string* proto, ServiceEntry* out) {
  std::vector<char> buf(4096);
  for (int attempt = 0; attempt < 2; ++attempt) {
    servent entry;
    servent* result = nullptr;
    int r = ::getservbyname_r(name.c_str(), proto ? proto->c_str() : nullptr, &entry, buf.data(), buf.size(),
                              &result);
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

// Every line that names the host adds its address, in the file's order.
bool HostFromFile(const std::string& path, const std::string& name, HostEntry* out) {
  std::string text;
  if (!ReadTextFile(path, &text)) return false;
  ForEachLine(text, [&](const std::vector<std::string>& w) {
    in_addr addr;
    if (w.size() < 2 || ::inet_pton(AF_INET, w[0].c_str(), &addr) != 1) return false;
    bool match = false;
    for (size_t i = 1; i < w.size(); ++i) match = match || SameName(w[i], name);
    if (!match) return false;
    if (out->addresses.empty()) {
      out->name = w[1];
      out->aliases.assign(w.begin() + 2, w.end());
    }
    AddAddress(out, addr.s_addr);
    return false;
  });
  return !out->addresses.empty();
}

int HostFromSystem(const std::string& name, HostEntry* out) {
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  int r = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
  if (r != 0) return WsaFromResolver(r);
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    if (ai->ai_family != AF_INET || ai->ai_addrlen < sizeof(sockaddr_in)) continue;
    if (out->name.empty() && ai->ai_canonname) out->name = ai->ai_canonname;
    AddAddress(out, reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr);
  }
  ::freeaddrinfo(list);
  if (out->addresses.empty()) return WSANO_DATA;
  if (out->name.empty()) out->name = name;
  return 0;
}

}  // namespace

int ResolveService(const std::string& services_file, const std::string& name, const std::string* proto,
                   ServiceEntry* out) {
  if (name.empty()) return WSANO_DATA;
  if (!services_file.empty()) return ServiceFromFile(services_file, name, proto, out);
  return ServiceFromSystem(name, proto, out);
}

int ResolveHost(const std::string& hosts_file, const std::string& name, HostEntry* out) {
  *out = HostEntry{};
  if (name.empty()) return WSAHOST_NOT_FOUND;
  if (!hosts_file.empty() && HostFromFile(hosts_file, name, out)) return 0;
  *out = HostEntry{};
  return HostFromSystem(name, out);
}

}  // namespace w16::sock
