#include "kernel/profile_cache.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <mutex>
#include <optional>

#include "kernel/profile_disk.h"

namespace w16 {

namespace {

int64_t Read(clockid_t id) {
  struct timespec t;
  clock_gettime(id, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Now {
  int64_t time_of_day_ns;
  int64_t step_ns;  // time of day less monotonic time: moves only when the clock is set
};

class Cache {
 public:
  std::shared_ptr<const ProfileFile> Lookup(const std::string& path) {
    const Now now = Sample();
    struct stat seen;
    const bool regular = ::stat(path.c_str(), &seen) == 0 && S_ISREG(seen.st_mode);
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (kept_ && kept_->path == path) {
        if (regular && kept_->stamp == FileStamp::Of(seen) && Steady(kept_->step_ns, now.step_ns))
          return kept_->profile;
        kept_.reset();
      }
    }
    if (!regular) return nullptr;
    DiskText disk = ReadDiskText(path, seen);
    if (disk.state != DiskText::State::Read) return nullptr;
    auto profile = std::make_shared<const ProfileFile>(disk.text);
    std::lock_guard<std::mutex> hold(mutex_);
    if (Settled(disk.st, now.time_of_day_ns))
      kept_ = Entry{path, FileStamp::Of(disk.st), now.step_ns, profile};
    else
      kept_.reset();
    return profile;
  }

  void Forget() {
    std::lock_guard<std::mutex> hold(mutex_);
    kept_.reset();
  }

  void Shift(std::chrono::nanoseconds shift) {
    std::lock_guard<std::mutex> hold(mutex_);
    shift_ns_ = shift.count();
  }

 private:
  struct Entry {
    std::string path;
    FileStamp stamp;
    int64_t step_ns;
    std::shared_ptr<const ProfileFile> profile;
  };

  Now Sample() {
    int64_t shift;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      shift = shift_ns_;
    }
    int64_t day = Read(CLOCK_REALTIME) + shift;
    return Now{day, day - Read(CLOCK_MONOTONIC)};
  }

  // Two samples of the offset differ by the time between their two reads;
  // a set clock moves it by far more.
  static bool Steady(int64_t then, int64_t now) {
    int64_t d = now - then;
    return d > -1000000 && d < 1000000;
  }

  // Whether any later change of the file must get a change time other than
  // the one it has: true once the kernel's clock has moved past it by more
  // than one tick and the file system's granularity.
  static bool Settled(const struct stat& st, int64_t now_ns) {
    const bool whole_seconds = st.st_ctim.tv_nsec == 0 && st.st_mtim.tv_nsec == 0;
    const int64_t settle = whole_seconds ? std::chrono::nanoseconds(kSettleTimeCoarse).count()
                                         : std::chrono::nanoseconds(kSettleTime).count();
    const int64_t changed = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return changed < now_ns - settle;
  }

  std::mutex mutex_;
  std::optional<Entry> kept_;
  int64_t shift_ns_ = 0;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

std::shared_ptr<const ProfileFile> ReadProfileFile(const std::string& path) { return TheCache().Lookup(path); }

void ForgetProfileFiles() { TheCache().Forget(); }

void ShiftProfileCacheTimeForTest(std::chrono::nanoseconds shift) { TheCache().Shift(shift); }

}  // namespace w16
