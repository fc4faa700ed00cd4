/*
 * Asks the kernel to map the whole pages inside a range writable in one call.
 */
#include "prefault.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

void Prefault(void* start, size_t size) {
#ifdef MADV_POPULATE_WRITE
  constexpr uintptr_t kPage = 4096;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(start);
  // Begin 100, size 9000: first rounds up to 4096 and last down to 8192, so one page.
  const uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
  const uintptr_t last = (begin + size) & ~(kPage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)start, (void)size;
#endif
}

}  // namespace platform
