// Memory that a read is about to fill for the first time, mapped in one
// system call instead of a page fault per page inside the kernel's copy.
// On the virtual machine of the benchmarks a page fault cost about 15 us
// and a page mapped ahead about half of that; it paid for the buffers of
// whole-file reads, not for memory that the program touches first itself.
#pragma once

#include <cstddef>

namespace platform {

// Maps the whole pages between start and start + size for writing. A
// kernel without MADV_POPULATE_WRITE refuses the call, and the first
// writes fault as before.
void Prefault(void* start, size_t size);

}  // namespace platform
