// Memory a command frees kept for its next buffers. A command that holds
// megabytes at once (an import's list, its lines and pairs, then the set of
// the table's pairs) frees some of them before it asks for others; the
// system's allocator would give large buffers back to the system as they
// are freed, and every page of the next one would be fresh, each a fault
// and a page cleared by the system.
#ifndef NELVAS_TOOL_FREED_MEMORY_H_
#define NELVAS_TOOL_FREED_MEMORY_H_

// From now on the allocator takes buffers of up to 32 MiB from the heap
// and keeps what is freed there, for the buffers that come after: the
// process ends soon, and gives it all back then. Nothing where the
// allocator is another than the GNU C library's.
void KeepFreedMemoryForReuse();

#endif  // NELVAS_TOOL_FREED_MEMORY_H_
