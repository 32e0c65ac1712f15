/*
 * Keeps each block in a map under its 16-bit handle, with a lock count, and charges its size plus
 * a fixed overhead against a budget. The API functions at the end pass to one shared heap;
 * allocating and locking first ask whether a test wants the call to fail.
 */
#include "kernel/localheap.h"

#include "w16api.h"
#include "w16test.h"

namespace w16 {

HLOCAL LocalHeap::Alloc(UINT flags, UINT bytes) {
  (void)flags;  // every block is zeroed; movable and fixed blocks behave alike here
  size_t cost = static_cast<size_t>(bytes) + kBlockOverhead;
  // With the full budget of 65536 the largest block is 65532 bytes.
  if (used_ + cost > budget_) return 0;
  // Handles are even, never 0, and not reused while live.
  for (int tries = 0; tries < 0x8000; ++tries) {
    HLOCAL h = next_;
    next_ = static_cast<HLOCAL>(next_ + 2 == 0 ? 4 : next_ + 2);
    // The counter wraps from 0xFFFE to 0, which means failure and is skipped.
    if (h == 0 || blocks_.count(h)) continue;
    Block b;
    b.data.assign(bytes, 0);
    blocks_.emplace(h, std::move(b));
    used_ += cost;
    return h;
  }
  return 0;
}

HLOCAL LocalHeap::Free(HLOCAL h) {
  auto it = blocks_.find(h);
  // Getting the handle back means nothing was freed.
  if (it == blocks_.end() || it->second.locks > 0) return h;
  used_ -= it->second.data.size() + kBlockOverhead;
  blocks_.erase(it);
  return 0;
}

void* LocalHeap::Lock(HLOCAL h) {
  auto it = blocks_.find(h);
  if (it == blocks_.end()) return nullptr;
  ++it->second.locks;
  // A zero-length block still yields a valid pointer.
  if (it->second.data.empty()) it->second.data.reserve(1);
  // The pointer holds until the block is freed: map entries do not move and the data is never
  // resized.
  return it->second.data.data();
}

bool LocalHeap::Unlock(HLOCAL h) {
  auto it = blocks_.find(h);
  // False also follows the last unlock, so callers cannot tell the two apart.
  if (it == blocks_.end() || it->second.locks == 0) return false;
  --it->second.locks;
  return it->second.locks > 0;
}

UINT LocalHeap::Size(HLOCAL h) const {
  auto it = blocks_.find(h);
  return it == blocks_.end() ? 0 : static_cast<UINT>(it->second.data.size());
}

void LocalHeap::Clear() {
  // Locked blocks go too, and their pointers dangle.
  blocks_.clear();
  used_ = 0;
  budget_ = kBudget;
  next_ = 4;
}

LocalHeap& TheLocalHeap() {
  static LocalHeap heap;
  static const ResetWithPlatform reset([] { TheLocalHeap().Clear(); });
  return heap;
}

}  // namespace w16

HLOCAL LocalAlloc(UINT flags, UINT bytes) {
  int err = 0;
  if (w16::InjectedFault(w16test::Op::LocalAlloc, &err)) return 0;
  return w16::TheLocalHeap().Alloc(flags, bytes);
}

HLOCAL LocalFree(HLOCAL mem) { return w16::TheLocalHeap().Free(mem); }

void* LocalLock(HLOCAL mem) {
  int err = 0;
  if (w16::InjectedFault(w16test::Op::LocalLock, &err)) return nullptr;
  return w16::TheLocalHeap().Lock(mem);
}

BOOL LocalUnlock(HLOCAL mem) { return w16::TheLocalHeap().Unlock(mem) ? TRUE : FALSE; }

UINT LocalSize(HLOCAL mem) { return w16::TheLocalHeap().Size(mem); }
