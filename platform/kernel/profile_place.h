// Where a write of a profile file goes, found safely also for root.
//
// The path is walked one component at a time with openat() and O_NOFOLLOW,
// so that what is checked is what is then written: a link swapped in after
// the check is never followed. Along the way:
//
// - A symbolic link is followed only when it belongs to the effective user
//   or to root; one of another user's is refused, since that user could
//   point it at any file.
// - The directory that holds the file (the profile directory, and that of a
//   link's target) must belong to the effective user or to root and must not
//   be writable by others unless it is sticky.
// - Missing directories of the profile directory's path are made, mode
//   0700; a link's target never is.
#pragma once

#include <string>

#include "kernel/profile_disk.h"

namespace w16 {

struct WritePlace {
  Descriptor dir;       // the directory holding the file, opened for reading
  std::string dir_path; // as walked, for messages
  std::string name;     // the file's name in it: never a link
  bool shared = false;  // others may write the directory (it is sticky)
  std::string refusal;  // not empty: no write may go there, and why
};

// The place of the file `name` in the directory `dir`.
WritePlace FindWritePlace(const std::string& dir, const std::string& name);

}  // namespace w16
