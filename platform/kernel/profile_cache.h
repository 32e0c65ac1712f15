// The parsed text of the profile file read last, kept for as long as the
// file on disk is provably the one that was read, so that a run reads the
// file once per change rather than once per value.
//
// Each lookup costs one stat(). The kept text is used only when the file's
// device, inode, size, modification and change times are all as they were,
// and only when its change time was already in the past when it was read:
// the kernel stamps a change with the coarse time of day, so a second change
// within the same tick would leave the stamp as it was. A file changed less
// than kSettleTime (or, where the file system keeps whole seconds only,
// kSettleTimeCoarse) before it was read is read again at every lookup. A
// step of the time of day (the program itself may set the clock) drops the
// kept text, since then a new change time could repeat an old one.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "kernel/profile_file.h"

namespace w16 {

constexpr std::chrono::milliseconds kSettleTime{20};
constexpr std::chrono::seconds kSettleTimeCoarse{2};

// The file's parsed contents; null when there is no regular file to read
// (absent, not a regular file, unreadable).
std::shared_ptr<const ProfileFile> ReadProfileFile(const std::string& path);

// Drops what is kept (after a write, which changes the file anyway).
void ForgetProfileFiles();

// Tests: makes the time of day seem `shift` later than it is, so that files
// just written already count as settled, and a change of the shift acts as
// a step of the clock.
void ShiftProfileCacheTimeForTest(std::chrono::nanoseconds shift);

}  // namespace w16
