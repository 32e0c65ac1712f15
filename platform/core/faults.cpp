/*
 * Keeps one process-wide table of planned failures, a slot for each Op, and two optional version
 * numbers, all behind one mutex. The w16test functions fill it, and the w16 functions below
 * consult it. Only InjectedFault uses up what it reads; a version override stays until it is
 * replaced or ResetFaults clears it.
 */
#include <array>
#include <mutex>

#include "w16test.h"

namespace {

struct Fault {
  int skip = 0;
  int count = 0;
  int error = 0;
};

struct Overrides {
  std::array<Fault, static_cast<size_t>(w16test::Op::Count)> faults{};
  // A flag of its own, so that version 0 can be forced too.
  bool ctl3d_set = false;
  WORD ctl3d = 0;
  bool winsock_set = false;
  WORD winsock = 0;
};

// Faults may be consulted from the resolver thread.
std::mutex& Guard() {
  static std::mutex m;
  return m;
}

Overrides& TheOverrides() {
  static Overrides s;
  return s;
}

}  // namespace

namespace w16test {

void FailNext(Op op, int count, int error, int skip) {
  std::lock_guard<std::mutex> lock(Guard());
  TheOverrides().faults[static_cast<size_t>(op)] = Fault{skip, count, error};
}

void ResetFaults() {
  std::lock_guard<std::mutex> lock(Guard());
  TheOverrides() = Overrides{};
}

void SetCtl3dVersion(WORD version) {
  std::lock_guard<std::mutex> lock(Guard());
  TheOverrides().ctl3d_set = true;
  TheOverrides().ctl3d = version;
}

void SetWinsockVersion(WORD version) {
  std::lock_guard<std::mutex> lock(Guard());
  TheOverrides().winsock_set = true;
  TheOverrides().winsock = version;
}

}  // namespace w16test

namespace w16 {

// Skips are spent before failures: after FailNext(op, 2, 5, 1) the first call returns false, the
// next two return true with error 5, and later ones return false.
bool InjectedFault(w16test::Op op, int* error) {
  std::lock_guard<std::mutex> lock(Guard());
  Fault& f = TheOverrides().faults[static_cast<size_t>(op)];
  if (f.count <= 0) return false;
  if (f.skip > 0) {
    --f.skip;
    return false;
  }
  --f.count;
  if (error) *error = f.error;
  return true;
}

WORD Ctl3dVersionOverride(WORD real) {
  std::lock_guard<std::mutex> lock(Guard());
  return TheOverrides().ctl3d_set ? TheOverrides().ctl3d : real;
}

WORD WinsockVersionOverride(WORD real) {
  std::lock_guard<std::mutex> lock(Guard());
  return TheOverrides().winsock_set ? TheOverrides().winsock : real;
}

}  // namespace w16
