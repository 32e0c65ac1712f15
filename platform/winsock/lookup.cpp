// WSAAsyncGetServByName, WSAAsyncGetHostByName and WSACancelAsyncRequest.
// A lookup runs on a thread of its own; its result is laid out in the
// caller's buffer on the loop's thread, and only while the task is still
// pending, so a cancelled or reset task never writes there.
#include "winsock/lookup.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "user/loop.h"
#include "w16api.h"
#include "w16sock.h"
#include "w16socktest.h"
#include "winsock/resolver.h"
#include "winsock/startup.h"
#include "winsock/table.h"

namespace w16::sock {
namespace {

enum LookupKind { kService = 0, kHost = 1 };

constexpr size_t kMaxPending = 64;
constexpr size_t kRememberCompleted = 64;

struct Job {
  LookupKind kind;
  HANDLE task;
  HWND hwnd;
  UINT msg;
  char* buf;
  int buflen;
  std::string name;
  bool any_proto = false;
  std::string proto;
  std::string file;  // services or hosts file of our own, or empty
  // Written by the resolver thread, read on the loop's after it has handed
  // the job back.
  int error = 0;
  ServiceEntry service;
  HostEntry host;
};

struct PendingTask {
  std::shared_ptr<Job> job;
  bool held = false;  // holds the loop while a real lookup runs
};

// Resolver threads, kept for the next lookup once started: a thread per
// lookup costs more than the lookup of a local file does.
class ResolverPool {
 public:
  ~ResolverPool() {
    {
      std::lock_guard<std::mutex> g(m_);
      stop_ = true;
    }
    work_.notify_all();
    for (auto& t : threads_) t.join();
  }

  void Submit(std::function<void()> job) {
    std::lock_guard<std::mutex> g(m_);
    jobs_.push_back(std::move(job));
    if (idle_ == 0 && threads_.size() < kMaxThreads)
      threads_.emplace_back([this] { Run(); });
    else
      work_.notify_one();
  }

  // Drops what has not started and waits for what has, so that no lookup
  // runs on beside a reset platform.
  void Quiesce() {
    std::unique_lock<std::mutex> g(m_);
    jobs_.clear();
    done_.wait(g, [this] { return busy_ == 0; });
  }

 private:
  static constexpr size_t kMaxThreads = 4;

  void Run() {
    std::unique_lock<std::mutex> g(m_);
    for (;;) {
      ++idle_;
      work_.wait(g, [this] { return stop_ || !jobs_.empty(); });
      --idle_;
      if (jobs_.empty()) return;  // stopping
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      ++busy_;
      g.unlock();
      job();
      g.lock();
      --busy_;
      done_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  int busy_ = 0;
  bool stop_ = false;
};

struct Hooks {
  bool stall[2] = {false, false};
  int reply_error[2] = {0, 0};
  int reply_count[2] = {0, 0};
};

class Lookups {
 public:
  std::map<HANDLE, PendingTask> pending;
  std::deque<HANDLE> completed;  // recent tasks, told from unknown ones on cancel
  Hooks hooks;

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

  void Remember(HANDLE task) {
    completed.push_back(task);
    if (completed.size() > kRememberCompleted) completed.pop_front();
  }

  void Drop(std::map<HANDLE, PendingTask>::iterator it) {
    if (it->second.held) Loop().Release();
    pending.erase(it);
  }

  ResolverPool pool;

 private:
  HANDLE next_ = 1;
};

void ResetLookups();

Lookups& L() {
  // The loop outlives this state, so a thread finishing at exit still finds it.
  Loop();
  static Lookups lookups;
  static bool registered = (OnPlatformReset(ResetLookups), true);
  (void)registered;
  return lookups;
}

void ResetLookups() {
  CancelAllLookups();
  L().completed.clear();
  L().hooks = Hooks{};
  L().pool.Quiesce();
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

// On the loop's thread: the answer, if the task still waits for it.
void Complete(const std::shared_ptr<Job>& job) {
  Lookups& l = L();
  auto it = l.pending.find(job->task);
  if (it == l.pending.end() || it->second.job != job) return;
  l.Drop(it);
  l.Remember(job->task);
  int error = job->error;
  size_t length = 0;
  if (error == 0) {
    Layout out(job->buf, static_cast<size_t>(job->buflen));
    for (bool write : {false, true}) {
      out.Begin(write);
      if (job->kind == kService)
        LayOutService(out, job->service);
      else
        LayOutHost(out, job->host);
      if (!out.fits()) {
        error = WSAENOBUFS;
        break;
      }
    }
    length = out.used();
  }
  PostMessage(job->hwnd, job->msg, job->task, MAKELONG(std::min<size_t>(length, 0xffff), error));
}

void Resolve(Job& job) {
  if (job.kind == kService)
    job.error = ResolveService(job.file, job.name, job.any_proto ? nullptr : &job.proto, &job.service);
  else
    job.error = ResolveHost(job.file, job.name, &job.host);
}

HANDLE Start(LookupKind kind, w16test::Op op, HWND hwnd, UINT msg, const char* name, const char* proto, char* buf,
             int buflen) {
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
  Lookups& l = L();
  if (l.pending.size() >= kMaxPending) {
    Fail(WSAENOBUFS);
    return 0;
  }
  auto job = std::make_shared<Job>();
  job->kind = kind;
  job->task = l.NewTask();
  job->hwnd = hwnd;
  job->msg = msg;
  job->buf = buf;
  job->buflen = buflen;
  job->name = name;
  job->any_proto = proto == nullptr;
  if (proto) job->proto = proto;
  // Read here, on the loop's thread: the environment is not safe to read
  // beside a test that changes it.
  const char* file = std::getenv(kind == kService ? "CLOCKWELL_SERVICES" : "CLOCKWELL_HOSTS");
  if (file) job->file = file;

  PendingTask task{job, false};
  Hooks& hooks = l.hooks;
  if (hooks.reply_count[kind] > 0) {
    --hooks.reply_count[kind];
    job->error = hooks.reply_error[kind];
    Loop().RunOnLoop([job] { Complete(job); });
  } else if (!hooks.stall[kind]) {
    Loop().Hold();
    task.held = true;
    l.pool.Submit([job] {
      Resolve(*job);
      Loop().RunOnLoop([job] { Complete(job); });
    });
  }
  l.pending[job->task] = task;
  return job->task;
}

}  // namespace

void CancelAllLookups() {
  Lookups& l = L();
  while (!l.pending.empty()) l.Drop(l.pending.begin());
}

size_t PendingLookupCount() { return L().pending.size(); }

}  // namespace w16::sock

using namespace w16::sock;

HANDLE WSAAsyncGetServByName(HWND hwnd, UINT msg, const char* name, const char* proto, char* buf, int buflen) {
  return Start(kService, w16test::Op::GetServByName, hwnd, msg, name, proto, buf, buflen);
}

HANDLE WSAAsyncGetHostByName(HWND hwnd, UINT msg, const char* name, char* buf, int buflen) {
  return Start(kHost, w16test::Op::GetHostByName, hwnd, msg, name, nullptr, buf, buflen);
}

int WSACancelAsyncRequest(HANDLE task) {
  if (!Started()) return Fail(WSANOTINITIALISED);
  int error = 0;
  if (w16::InjectedFault(w16test::Op::CancelAsync, &error)) return Fail(FaultError(error));
  Lookups& l = L();
  auto it = l.pending.find(task);
  if (it != l.pending.end()) {
    l.Drop(it);
    return 0;
  }
  if (std::find(l.completed.begin(), l.completed.end(), task) != l.completed.end()) return Fail(WSAEALREADY);
  return Fail(WSAEINVAL);
}

namespace w16test {
namespace {

int KindOf(Op op) { return op == Op::GetServByName ? kService : kHost; }

}  // namespace

void StallLookups(bool on) {
  L().hooks.stall[kService] = on;
  L().hooks.stall[kHost] = on;
}

void StallLookup(Op kind, bool on) { L().hooks.stall[KindOf(kind)] = on; }

void LookupReplyError(Op kind, int error, int count) {
  L().hooks.reply_error[KindOf(kind)] = error;
  L().hooks.reply_count[KindOf(kind)] = error ? count : 0;
}

size_t PendingLookups() { return w16::sock::PendingLookupCount(); }

}  // namespace w16test
