// Memory that the process is about to fill for the first time, mapped in
// one system call instead of a page fault per page: on the virtual
// machines the programs are measured on, a fault costs about 15 us and a
// page mapped in one call about half of that.
#pragma once

#include <cstddef>

namespace platform {

// Maps the whole pages between start and start + size for writing. A
// kernel without MADV_POPULATE_WRITE refuses the call, and the first
// writes fault as before.
void Prefault(void* start, size_t size);

}  // namespace platform
