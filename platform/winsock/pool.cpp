#include "winsock/pool.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "user/loop.h"
#include "w16sockerr.h"
#include "winsock/sys.h"

namespace w16::sock {

namespace {

constexpr size_t kMaxThreads = 4;

void Resolve(LookupWork& w) {
  if (w.kind == kService)
    w.error = ResolveService(w.file, w.name, w.any_proto ? nullptr : &w.proto, &w.service);
  else if (w.kind == kAddresses && w.numeric_only)
    w.error = LiteralAddress(w.name, w.family, &w.addresses, &w.error) ? w.error : WSAHOST_NOT_FOUND;
  else if (w.kind == kAddresses)
    w.error = ResolveAddresses(w.file, w.name, w.family, &w.addresses);
  else
    w.error = ResolveHost(w.file, w.name, &w.host);
}

}  // namespace

// What the threads share with the loop. It lives as long as its last owner,
// which may be a thread still inside the system's resolver when the program
// has ended.
struct ResolverPool::Shared {
  std::mutex m;
  std::condition_variable work;     // jobs queued
  std::condition_variable release;  // the hang lifted
  std::condition_variable held_cv;  // a thread reached the hang
  std::deque<std::shared_ptr<LookupWork>> jobs;
  std::vector<std::shared_ptr<LookupWork>> finished;
  size_t threads = 0;
  size_t busy = 0;  // threads with a job, until they hand it back
  size_t held = 0;
  bool hang = false;
  bool linger = false;
  int wake_fd = -1;

  ~Shared() {
    if (wake_fd >= 0) ::close(wake_fd);
  }

  static void Run(std::shared_ptr<Shared> sh) {
    std::unique_lock<std::mutex> g(sh->m);
    for (;;) {
      sh->work.wait(g, [&] { return !sh->jobs.empty(); });
      std::shared_ptr<LookupWork> w = std::move(sh->jobs.front());
      sh->jobs.pop_front();
      ++sh->busy;
      if (sh->hang) {
        ++sh->held;
        sh->held_cv.notify_all();
        sh->release.wait(g, [&] { return !sh->hang; });
        --sh->held;
      }
      g.unlock();
      Resolve(*w);
      g.lock();
      // Free again before the loop can see the answer and ask for more, so
      // that the next lookup finds this thread rather than making one.
      --sh->busy;
      sh->finished.push_back(std::move(w));
      if (sh->finished.size() == 1) {
        uint64_t one = 1;
        ssize_t r = ::write(sh->wake_fd, &one, sizeof one);
        (void)r;
      }
      if (sh->linger) sh->release.wait(g, [&] { return !sh->linger; });
    }
  }
};

ResolverPool::ResolverPool(Done done) : done_(std::move(done)) {}

// The threads are left to themselves: they only ever touch Shared.
ResolverPool::~ResolverPool() = default;

bool ResolverPool::Submit(std::shared_ptr<LookupWork> work) {
  MakeShared();
  if (shared_->wake_fd < 0) return false;
  {
    std::lock_guard<std::mutex> g(shared_->m);
    shared_->jobs.push_back(std::move(work));
    if (shared_->jobs.size() > shared_->threads - shared_->busy && shared_->threads < kMaxThreads) {
      try {
        std::thread(Shared::Run, shared_).detach();
        ++shared_->threads;
      } catch (const std::system_error&) {
        // No thread to be had: one already there takes it in its turn, and
        // with none at all the lookup cannot start.
        if (shared_->threads == 0) {
          shared_->jobs.pop_back();
          return false;
        }
      }
    }
    shared_->work.notify_one();
  }
  ++in_flight_;
  Watch();
  return true;
}

// The wake-up descriptor is watched only while answers are due, so an idle
// pool is no outside work to the loop.
void ResolverPool::Watch() {
  short events = in_flight_ > 0 ? kPollIn : 0;
  if (watch_) {
    Loop().SetWatchEvents(watch_, events);
  } else if (events) {
    watch_ = Loop().AddWatch(shared_->wake_fd, events, [this](short) { Drain(); });
  }
}

void ResolverPool::Drain() {
  uint64_t count;
  ssize_t r = ::read(shared_->wake_fd, &count, sizeof count);
  (void)r;
  std::vector<std::shared_ptr<LookupWork>> finished;
  {
    std::lock_guard<std::mutex> g(shared_->m);
    finished.swap(shared_->finished);
  }
  in_flight_ -= std::min(in_flight_, finished.size());
  Watch();
  for (auto& w : finished) done_(w);
}

void ResolverPool::Reset() {
  if (watch_) Loop().RemoveWatch(watch_);
  watch_ = 0;
  if (!shared_) return;
  std::lock_guard<std::mutex> g(shared_->m);
  in_flight_ -= std::min(in_flight_, shared_->jobs.size());
  shared_->jobs.clear();
  shared_->hang = false;
  shared_->linger = false;
  shared_->release.notify_all();
}

size_t ResolverPool::Threads() const {
  if (!shared_) return 0;
  std::lock_guard<std::mutex> g(shared_->m);
  return shared_->threads;
}

void ResolverPool::Hang(bool on) {
  MakeShared();
  std::lock_guard<std::mutex> g(shared_->m);
  shared_->hang = on;
  if (!on) shared_->release.notify_all();
}

void ResolverPool::Linger(bool on) {
  MakeShared();
  std::lock_guard<std::mutex> g(shared_->m);
  shared_->linger = on;
  if (!on) shared_->release.notify_all();
}

void ResolverPool::MakeShared() {
  if (shared_) return;
  shared_ = std::make_shared<Shared>();
  shared_->wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

bool ResolverPool::AwaitHeld(size_t count, int bound_ms) {
  if (!shared_) return count == 0;
  std::unique_lock<std::mutex> g(shared_->m);
  return shared_->held_cv.wait_for(g, std::chrono::milliseconds(bound_ms),
                                   [&] { return shared_->held >= count; });
}

}  // namespace w16::sock
