// WSAAsyncGetServByName, WSAAsyncGetHostByName, WSAAsyncGetAddrInfo and
// WSACancelAsyncRequest.
// What local files answer is answered at the call, on the loop's thread;
// what may block goes to a resolver thread. Either way the reply is laid out
// in the caller's buffer on the loop's thread at a later turn, only while the
// task is still pending, and posted then: a cancelled or reset task never
// writes there, and no thread ever sees the buffer.
#include "winsock/lookup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "user/loop.h"
#include "w16api.h"
#include "w16sock.h"
#include "w16socktest.h"
#include "winsock/addresses.h"
#include "winsock/pool.h"
#include "winsock/resolver.h"
#include "winsock/startup.h"
#include "winsock/table.h"

namespace w16::sock {
namespace {

constexpr size_t kMaxPending = 64;
constexpr size_t kRememberCompleted = 64;

struct PendingTask {
  uint64_t id;
  HWND hwnd;
  UINT msg;
  char* buf;
  int buflen;
  std::shared_ptr<LookupWork> work;  // the answer, once there is one
  bool held = false;                 // holds the loop while a thread works on it
};

void Complete(const std::shared_ptr<LookupWork>& work);

// The test hooks an address lookup shares with the host lookups.
int HookOf(LookupKind kind) { return kind == kService ? kService : kHost; }

class Lookups {
 public:
  std::map<HANDLE, PendingTask> pending;
  std::deque<HANDLE> completed;  // recent tasks, told from unknown ones on cancel
  LookupHooks hooks;
  ResolverPool pool{Complete};

  HANDLE NewTask() {
    for (;;) {
      HANDLE task = next_;
      next_ = static_cast<HANDLE>(next_ + 1);
      if (next_ == 0) next_ = 1;
      if (task == 0 || pending.count(task) ||
          std::find(completed.begin(), completed.end(), task) != completed.end())
        continue;
      return task;
    }
  }
  uint64_t NewId() { return ++last_id_; }

  void Remember(HANDLE task) {
    completed.push_back(task);
    if (completed.size() > kRememberCompleted) completed.pop_front();
  }

  void Drop(std::map<HANDLE, PendingTask>::iterator it) {
    if (it->second.held) Loop().Release();
    pending.erase(it);
  }

 private:
  HANDLE next_ = 1;
  uint64_t last_id_ = 0;
};

void ResetLookups();

Lookups& TheLookups() {
  // The loop outlives this state.
  Loop();
  static Lookups lookups;
  static const ResetWithPlatform reset(ResetLookups);
  return lookups;
}

// Task handles and ids go on counting across a reset, so a handle held from
// before never names a new task.
void ResetLookups() {
  CancelAllLookups();
  TheLookups().completed.clear();
  TheLookups().hooks = LookupHooks{};
  TheLookups().pool.Reset();
}

// Lays an entry out in the caller's buffer: the structure at its start, then
// the pointer arrays (aligned), the addresses and the strings. Measures
// first, so a buffer that is too small is never written.
class Layout {
 public:
  Layout(char* base, size_t cap) : base_(base), cap_(cap) {}

  void Begin(bool write) {
    write_ = write;
    used_ = 0;
  }
  size_t used() const { return used_; }
  bool fits() const { return used_ <= cap_; }

  size_t Reserve(size_t bytes, size_t align) {
    uintptr_t at = reinterpret_cast<uintptr_t>(base_) + used_;
    size_t pad = (align - at % align) % align;
    size_t off = used_ + pad;
    used_ = off + bytes;
    return off;
  }
  char* Address(size_t off) const { return base_ + off; }
  void Put(size_t off, const void* src, size_t bytes) {
    if (write_) std::memcpy(base_ + off, src, bytes);
  }
  char* String(const std::string& s) {
    size_t off = Reserve(s.size() + 1, 1);
    Put(off, s.c_str(), s.size() + 1);
    return Address(off);
  }
  // A null-terminated array of pointers to copies of `items`.
  char** Strings(const std::vector<std::string>& items) {
    size_t off = Reserve((items.size() + 1) * sizeof(char*), alignof(char*));
    for (size_t i = 0; i < items.size(); ++i) {
      char* p = String(items[i]);
      Put(off + i * sizeof(char*), &p, sizeof p);
    }
    char* end = nullptr;
    Put(off + items.size() * sizeof(char*), &end, sizeof end);
    return reinterpret_cast<char**>(Address(off));
  }

 private:
  char* base_;
  size_t cap_;
  size_t used_ = 0;
  bool write_ = false;
};

void LayOutService(Layout& out, const ServiceEntry& e) {
  servent s;
  size_t off = out.Reserve(sizeof s, 1);  // at the buffer's start, whatever its alignment
  s.s_aliases = out.Strings(e.aliases);
  s.s_name = out.String(e.name);
  s.s_proto = out.String(e.proto);
  s.s_port = static_cast<INT16>(htons(e.port));
  out.Put(off, &s, sizeof s);
}

void LayOutHost(Layout& out, const HostEntry& e) {
  hostent h;
  size_t off = out.Reserve(sizeof h, 1);
  h.h_aliases = out.Strings(e.aliases);
  size_t list = out.Reserve((e.addresses.size() + 1) * sizeof(char*), alignof(char*));
  for (size_t i = 0; i < e.addresses.size(); ++i) {
    size_t at = out.Reserve(4, 4);
    out.Put(at, &e.addresses[i], 4);
    char* p = out.Address(at);
    out.Put(list + i * sizeof(char*), &p, sizeof p);
  }
  char* end = nullptr;
  out.Put(list + e.addresses.size() * sizeof(char*), &end, sizeof end);
  h.h_addr_list = reinterpret_cast<char**>(out.Address(list));
  h.h_name = out.String(e.name);
  h.h_addrtype = AF_INET;
  h.h_length = 4;
  out.Put(off, &h, sizeof h);
}

// One addrinfo entry with its socket address after it; the first also holds
// the canonical name when asked for.
size_t LayOutAddress(Layout& out, const LookupWork& w, const HostAddress& a, bool first, addrinfo* entry) {
  // The first at the buffer's start, whatever its alignment.
  size_t off = out.Reserve(sizeof(addrinfo), first ? 1 : alignof(addrinfo));
  *entry = addrinfo{};
  entry->ai_flags = w.flags;
  entry->ai_family = a.v6 ? AF_INET6 : AF_INET;
  entry->ai_socktype = w.socktype;
  entry->ai_protocol = w.protocol;
  if (a.v6) {
    sockaddr_in6 six{};
    six.sin6_family = AF_INET6;
    six.sin6_port = htons(w.port);
    std::memcpy(six.sin6_addr.s6_addr, a.bytes, 16);
    six.sin6_scope_id = a.scope;
    size_t at = out.Reserve(sizeof six, alignof(sockaddr_storage));
    out.Put(at, &six, sizeof six);
    entry->ai_addr = reinterpret_cast<sockaddr*>(out.Address(at));
    entry->ai_addrlen = sizeof six;
  } else {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(w.port);
    std::memcpy(&sin.sin_addr.s_addr, a.bytes, 4);
    size_t at = out.Reserve(sizeof sin, alignof(sockaddr_storage));
    out.Put(at, &sin, sizeof sin);
    entry->ai_addr = reinterpret_cast<sockaddr*>(out.Address(at));
    entry->ai_addrlen = sizeof sin;
  }
  if (first && (w.flags & AI_CANONNAME)) entry->ai_canonname = out.String(w.addresses.canon);
  return off;
}

// The first `count` addresses as a chain of entries.
void LayOutAddresses(Layout& out, const LookupWork& w, size_t count) {
  std::vector<size_t> offsets;
  std::vector<addrinfo> entries(count);
  for (size_t i = 0; i < count; ++i)
    offsets.push_back(LayOutAddress(out, w, w.addresses.addresses[i], i == 0, &entries[i]));
  for (size_t i = 0; i < count; ++i) {
    entries[i].ai_next = i + 1 < count ? reinterpret_cast<addrinfo*>(out.Address(offsets[i + 1])) : nullptr;
    out.Put(offsets[i], &entries[i], sizeof entries[i]);
  }
}

// How many addresses fit in the buffer, measured without writing.
size_t AddressesThatFit(Layout& out, const LookupWork& w) {
  for (size_t count = w.addresses.addresses.size(); count > 0; --count) {
    out.Begin(false);
    LayOutAddresses(out, w, count);
    if (out.fits()) return count;
  }
  return 0;
}

// The task of an answer, if it still waits for it.
std::map<HANDLE, PendingTask>::iterator Waiting(uint64_t id) {
  Lookups& l = TheLookups();
  for (auto it = l.pending.begin(); it != l.pending.end(); ++it)
    if (it->second.id == id) return it;
  return l.pending.end();
}

// On the loop's thread: lays the answer out and posts the reply, if the task
// still waits for it.
void Complete(const std::shared_ptr<LookupWork>& work) {
  Lookups& l = TheLookups();
  auto it = Waiting(work->id);
  if (it == l.pending.end()) return;
  PendingTask task = it->second;
  HANDLE handle = it->first;
  l.Drop(it);
  l.Remember(handle);
  int error = work->error;
  size_t length = 0;
  if (error == 0 && work->kind == kAddresses) {
    // What does not fit is left out: the first addresses are the ones tried.
    Layout out(task.buf, static_cast<size_t>(task.buflen));
    size_t count = AddressesThatFit(out, *work);
    if (count == 0) {
      error = WSAENOBUFS;
    } else {
      out.Begin(true);
      LayOutAddresses(out, *work, count);
      length = out.used();
    }
  } else if (error == 0) {
    Layout out(task.buf, static_cast<size_t>(task.buflen));
    for (bool write : {false, true}) {
      out.Begin(write);
      if (work->kind == kService)
        LayOutService(out, work->service);
      else
        LayOutHost(out, work->host);
      if (!out.fits()) {
        error = WSAENOBUFS;
        break;
      }
    }
    length = out.used();
  }
  PostMessage(task.hwnd, task.msg, handle, MAKELONG(std::min<size_t>(length, 0xffff), error));
}

bool AnswerAtOnce(LookupWork& w) {
  if (w.kind == kAddresses) {
    if (!w.numeric_only) return AddressesAtOnce(w.file, w.name, w.family, &w.addresses, &w.error);
    // Nothing may be looked up: a literal, or no answer.
    if (!LiteralAddress(w.name, w.family, &w.addresses, &w.error)) w.error = WSAHOST_NOT_FOUND;
    return true;
  }
  if (w.kind == kService)
    return ServiceAtOnce(w.file, w.name, w.any_proto ? nullptr : &w.proto, &w.service, &w.error);
  return HostAtOnce(w.file, w.name, &w.host, &w.error);
}

HANDLE Start(LookupKind kind, w16test::Op op, HWND hwnd, UINT msg, const char* name, const char* proto, char* buf,
             int buflen, const LookupWork* request = nullptr) {
  if (!Started()) {
    Fail(WSANOTINITIALISED);
    return 0;
  }
  int error = 0;
  if (InjectedFault(op, &error)) {
    Fail(FaultError(error));
    return 0;
  }
  if (!name || !buf || buflen < 0) {
    Fail(WSAEFAULT);
    return 0;
  }
  Lookups& l = TheLookups();
  if (l.pending.size() >= kMaxPending) {
    Fail(WSAENOBUFS);
    return 0;
  }
  auto work = std::make_shared<LookupWork>();
  if (request) *work = *request;
  work->id = l.NewId();
  work->kind = kind;
  work->name = name;
  work->any_proto = proto == nullptr;
  if (proto) work->proto = proto;
  // Read here, on the loop's thread: the environment is not safe to read
  // beside a test that changes it.
  const char* file = std::getenv(kind == kService ? "CLOCKWELL_SERVICES" : "CLOCKWELL_HOSTS");
  int hook = HookOf(kind);
  if (file) work->file = file;

  HANDLE handle = l.NewTask();
  PendingTask task{work->id, hwnd, msg, buf, buflen, nullptr, false};
  LookupHooks& hooks = l.hooks;
  bool answered = false;
  if (hooks.reply_count[hook] > 0) {
    --hooks.reply_count[hook];
    work->error = hooks.reply_error[hook];
    answered = true;
  } else if (hooks.stall[hook]) {
    // Never answered: pending until cancelled or reset.
  } else if (!hooks.on_threads && AnswerAtOnce(*work)) {
    answered = true;
  } else if (l.pool.Submit(work)) {
    Loop().Hold();
    task.held = true;
  } else {
    Fail(WSAENOBUFS);
    return 0;
  }
  if (answered) {
    task.work = work;
    uint64_t id = work->id;
    // The reply comes after the call has returned, as from a thread.
    Loop().RunOnLoop([id] {
      auto it = Waiting(id);
      if (it != TheLookups().pending.end()) Complete(std::shared_ptr<LookupWork>(it->second.work));
    });
  }
  l.pending[handle] = task;
  return handle;
}

}  // namespace

void CancelAllLookups() {
  Lookups& l = TheLookups();
  while (!l.pending.empty()) l.Drop(l.pending.begin());
}

size_t PendingLookupCount() { return TheLookups().pending.size(); }

LookupHooks& TheLookupHooks() { return TheLookups().hooks; }

ResolverPool& TheResolverPool() { return TheLookups().pool; }

}  // namespace w16::sock

using namespace w16::sock;

HANDLE WSAAsyncGetServByName(HWND hwnd, UINT msg, const char* name, const char* proto, char* buf, int buflen) {
  return Start(kService, w16test::Op::GetServByName, hwnd, msg, name, proto, buf, buflen);
}

HANDLE WSAAsyncGetHostByName(HWND hwnd, UINT msg, const char* name, char* buf, int buflen) {
  return Start(kHost, w16test::Op::GetHostByName, hwnd, msg, name, nullptr, buf, buflen);
}

// "37" and the like; nullptr is port 0.
static bool ParsePort(const char* service, uint16_t* port) {
  *port = 0;
  if (!service) return true;
  unsigned value = 0;
  if (!*service) return false;
  for (const char* p = service; *p; ++p) {
    if (*p < '0' || *p > '9' || p - service >= 5) return false;
    value = value * 10 + static_cast<unsigned>(*p - '0');
  }
  if (value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

HANDLE WSAAsyncGetAddrInfo(HWND hwnd, UINT msg, const char* node, const char* service, const addrinfo* hints,
                           char* buf, int buflen) {
  LookupWork request;
  request.kind = kAddresses;
  int af = hints ? hints->ai_family : AF_UNSPEC;
  int known = AI_PASSIVE | AI_CANONNAME | AI_NUMERICHOST;
  if (Started() && af != AF_UNSPEC && af != AF_INET && af != AF_INET6) {
    Fail(WSAEAFNOSUPPORT);
    return 0;
  }
  if (Started() && ((hints && (hints->ai_flags & ~known)) || !ParsePort(service, &request.port))) {
    Fail(WSAEINVAL);
    return 0;
  }
  request.family = af == AF_INET ? 4 : af == AF_INET6 ? 6 : 0;
  if (hints) {
    request.numeric_only = (hints->ai_flags & AI_NUMERICHOST) != 0;
    request.flags = hints->ai_flags;
    request.socktype = hints->ai_socktype;
    request.protocol = hints->ai_protocol;
  }
  return Start(kAddresses, w16test::Op::GetHostByName, hwnd, msg, node, nullptr, buf, buflen, &request);
}

int WSACancelAsyncRequest(HANDLE task) {
  if (!Started()) return Fail(WSANOTINITIALISED);
  int error = 0;
  if (w16::InjectedFault(w16test::Op::CancelAsync, &error)) return Fail(FaultError(error));
  Lookups& l = TheLookups();
  auto it = l.pending.find(task);
  if (it != l.pending.end()) {
    l.Drop(it);
    return 0;
  }
  if (std::find(l.completed.begin(), l.completed.end(), task) != l.completed.end()) return Fail(WSAEALREADY);
  return Fail(WSAEINVAL);
}
