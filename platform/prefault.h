// Memory that a read is about to fill for the first time, mapped in one
// system call instead of a page fault per page inside the kernel's copy:
// on the virtual machine of the benchmarks such a fault cost about 15 us,
// a page mapped ahead about half of that. Memory that the program itself
// touches first gained nothing from it there.
#pragma once

#include <cstddef>

namespace platform {

// Maps the whole pages between start and start + size for writing. A
// kernel without MADV_POPULATE_WRITE refuses the call, and the first
// writes fault as before.
void Prefault(void* start, size_t size);

}  // namespace platform
