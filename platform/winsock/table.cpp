/*
 * Holds the open sockets in a map from handle to record and closes them. Pointers handed out stay
 * good until that entry is removed, since a std::map does not move its elements. The one table is
 * made on first use, along with a reset hook that closes whatever is left.
 */
#include "winsock/table.h"

#include <vector>

#include "user/loop.h"
#include "w16socktest.h"

namespace w16::sock {

Socket* SocketTable::Add(int fd, Kind kind) {
  if (sockets_.size() >= kMaxSockets) return nullptr;
  // Handles go round rather than being reused at once, so a notification
  // still queued for a closed socket does not name its successor.
  SOCKET handle = next_;
  // Ends because fewer than kMaxSockets handles are taken here.
  while (sockets_.count(handle) || handle == INVALID_SOCKET || handle == 0)
    handle = static_cast<SOCKET>(handle + 1);
  next_ = static_cast<SOCKET>(handle + 1);
  Socket& s = sockets_[handle];
  s.handle = handle;
  s.serial = ++serial_;
  s.fd = fd;
  s.kind = kind;
  return &s;
}

Socket* SocketTable::Find(SOCKET handle) {
  auto it = sockets_.find(handle);
  return it == sockets_.end() ? nullptr : &it->second;
}

Socket* SocketTable::Find(SOCKET handle, uint64_t serial) {
  Socket* s = Find(handle);
  return s && s->serial == serial ? s : nullptr;
}

void SocketTable::Remove(SOCKET handle) { sockets_.erase(handle); }

void SocketTable::ForEachHandle(const std::function<void(SOCKET)>& fn) const {
  // The handles are copied first, as `fn` may erase entries, which would break a running
  // iteration.
  std::vector<SOCKET> handles;
  for (auto& [h, s] : sockets_) handles.push_back(h);
  for (SOCKET h : handles) fn(h);
}

SocketTable& Sockets() {
  static SocketTable table;
  static const ResetWithPlatform reset(CloseAllSockets);
  return table;
}

void CloseSocket(SOCKET handle) {
  Socket* s = Sockets().Find(handle);
  if (!s) return;
  // The watch goes before the descriptor, whose number the system may reuse at once.
  if (s->watch) Loop().RemoveWatch(s->watch);
  SysClose(s->fd);
  Sockets().Remove(handle);
}

void CloseAllSockets() {
  Sockets().ForEachHandle([](SOCKET h) { CloseSocket(h); });
}

}  // namespace w16::sock
