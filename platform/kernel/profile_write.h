// How a change reaches a profile file on disk.
//
// - Only a regular file is ever written or replaced: a device, FIFO, socket
//   or directory in its place (also behind a symbolic link) refuses the
//   write. A link to a regular file is written through and stays a link.
// - A file without any write bit is read-only and refuses the write, also
//   for root, whatever the directory would allow.
// - The write holds an exclusive lock on the directory of the file written
//   while it reads, changes and puts down the file, so two copies writing at
//   once both keep their keys. It waits at most kLockWait for the lock,
//   blocked in the kernel, so that writers take their turns as it frees.
// - The new text goes to a temporary file next to the file, which is synced
//   and renamed over it: a crash leaves the old file or the new one. The
//   mode, owner and group are kept. The next write clears away the
//   temporary file a crash left.
// - The file is rewritten in place instead (new text padded with a blank
//   comment to the old length, synced, then the padding cut off) where
//   renaming would lose something: it has more than one link, no temporary
//   file can be made next to it (a directory the writer may not change), or
//   its owner could not be kept. A kill leaves the old text or the new one,
//   never a piece of the old after the new.
// - Where the file goes, and which links are followed, profile_place.h
//   says: never through a link or a directory another user could change.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "kernel/profile_file.h"

namespace w16 {

constexpr std::chrono::seconds kLockWait{2};

struct WriteOutcome {
  enum class Result { Written, Refused, Failed };
  Result result = Result::Written;  // Written also when nothing had to change
  std::string reason;               // for Failed: what a person is told
};

// Reads the file `name` in the directory `dir` (made where missing), lets
// `change` edit it and puts the result down. `change` returns false to
// refuse the edit. Where the file goes is found as profile_place.h says.
WriteOutcome WriteProfileChange(const std::string& dir, const std::string& name,
                                const std::function<bool(ProfileFile&)>& change);

}  // namespace w16
