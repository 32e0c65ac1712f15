// The task's local heap: 16-bit handles to movable blocks with lock counts,
// inside a 64 KiB budget like a data segment, so exhaustion is real.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "w16types.h"

namespace w16 {

class LocalHeap {
 public:
  static constexpr size_t kBudget = 65536;
  static constexpr size_t kBlockOverhead = 4;  // the handle table entry and the size word

  HLOCAL Alloc(UINT flags, UINT bytes);
  HLOCAL Free(HLOCAL h);
  void* Lock(HLOCAL h);
  bool Unlock(HLOCAL h);
  UINT Size(HLOCAL h) const;

  size_t Blocks() const { return blocks_.size(); }
  size_t BytesUsed() const { return used_; }
  void SetBudget(size_t bytes) { budget_ = bytes; }
  void Clear();

 private:
  struct Block {
    std::vector<uint8_t> data;
    int locks = 0;
  };
  std::map<HLOCAL, Block> blocks_;
  size_t used_ = 0;
  size_t budget_ = kBudget;
  HLOCAL next_ = 4;
};

LocalHeap& TheLocalHeap();

}  // namespace w16
