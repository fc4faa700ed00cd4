#include "console.h"

#include <cstdio>

namespace platform {

bool console_write_failed() {
  const bool flushed = std::fflush(stdout) == 0;
  return !flushed || std::ferror(stdout) != 0 || std::ferror(stderr) != 0;
}

}  // namespace platform
