// The resolver threads: lookups that may block (DNS, other name services)
// run there. A thread sees only its own work item, never the caller's
// buffer or window, and nothing waits for a thread at exit: one stuck in the
// system's resolver is simply left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "winsock/addresses.h"
#include "winsock/resolver.h"

namespace w16::sock {

// Host and address lookups share the host lookups' test hooks.
enum LookupKind { kService = 0, kHost = 1, kAddresses = 2 };

// One lookup, copied out of the call: a thread works on this alone.
struct LookupWork {
  uint64_t id = 0;  // the task's, never reused
  LookupKind kind = kService;
  std::string name;
  bool any_proto = false;
  std::string proto;
  std::string file;  // services or hosts file of our own, or empty
  // The answer, written by whoever resolves it before handing it back.
  int error = 0;
  ServiceEntry service;
  HostEntry host;
  // An address lookup's request (family 0, 4 or 6; its hints' flags, socket
  // type and protocol; the port, host order) and answer.
  int family = 0;
  int flags = 0;
  int socktype = 0;
  int protocol = 0;
  uint16_t port = 0;
  bool numeric_only = false;  // a literal address, never a lookup
  AddressList addresses;
};

class ResolverPool {
 public:
  using Done = std::function<void(const std::shared_ptr<LookupWork>&)>;

  // `done` gets each finished work on the loop's thread.
  explicit ResolverPool(Done done);
  ~ResolverPool();
  ResolverPool(const ResolverPool&) = delete;
  ResolverPool& operator=(const ResolverPool&) = delete;

  // On the loop's thread. The first call makes the wake-up descriptor and
  // the first thread; a thread is added only when none is free. False when
  // the system gives neither a descriptor nor any thread to run it.
  bool Submit(std::shared_ptr<LookupWork> work);
  // Forgets work not yet started, and the loop's watch, which a platform
  // reset removes. Threads busy with a lookup are not waited for.
  void Reset();

  // Test hooks: threads made so far; threads hold every lookup before it
  // starts while `hang` is on, and waiting (bounded) for so many held; and
  // threads pausing after each answer, before they look for more work.
  size_t Threads() const;
  void Hang(bool on);
  bool AwaitHeld(size_t count, int bound_ms);
  void Linger(bool on);

 private:
  struct Shared;

  void MakeShared();
  void Drain();
  void Watch();

  Done done_;
  std::shared_ptr<Shared> shared_;  // the threads hold it too
  int watch_ = 0;
  size_t in_flight_ = 0;  // submitted and not yet handed back
};

}  // namespace w16::sock
