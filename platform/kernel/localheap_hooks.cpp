// What a test reads of the local heap to find leaks, and its budget.
#include "kernel/localheap.h"
#include "w16test.h"

namespace w16test {
size_t HeapBlocks() { return w16::TheLocalHeap().Blocks(); }
size_t HeapBytesUsed() { return w16::TheLocalHeap().BytesUsed(); }
void SetHeapBudget(size_t bytes) { w16::TheLocalHeap().SetBudget(bytes); }
}  // namespace w16test
