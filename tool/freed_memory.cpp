#include "tool/freed_memory.h"

#include <cstdlib>  // names the C library, by __GLIBC__

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  // The largest buffer the allocator may take from its heap; beyond it a
  // buffer is mapped alone, and unmapped when freed.
  constexpr int kLargestFromHeap = 32 << 20;
  // A free end of the heap is given back to the system only when larger.
  constexpr int kKeptAtHeapEnd = 1 << 30;
  mallopt(M_MMAP_THRESHOLD, kLargestFromHeap);
  mallopt(M_TRIM_THRESHOLD, kKeptAtHeapEnd);
#endif
}
