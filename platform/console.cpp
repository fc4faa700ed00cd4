/*
 * Opens any closed descriptor among 0 to 2 on /dev/null at program start and records whether
 * standard output or error was closed. console_write_failed then counts that as a failed console,
 * alongside flush and stream errors.
 */
#include "console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

bool console_closed_at_start = false;

}  // namespace

bool open_closed_standard_streams() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    // Only a descriptor that F_GETFD rejects with EBADF is closed; an open one, or any other
    // error, is left alone.
    if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    if (descriptor > 0) console_closed_at_start = true;
    // The lowest free number is this one, since the ones below are open.
    const int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) return false;
    if (opened != descriptor) {
      const bool moved = ::dup2(opened, descriptor) == descriptor;
      ::close(opened);
      if (!moved) return false;
    }
  }
  return true;
}

bool console_write_failed() {
  const bool flushed = std::fflush(stdout) == 0;
  return !flushed || std::ferror(stdout) != 0 || std::ferror(stderr) != 0 ||
         console_closed_at_start;
}

}  // namespace platform
