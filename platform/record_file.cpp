/*
 * RecordFile holds one window of kWindowSize bytes, allocated at the first Open and kept across
 * Close and reopen. Read refills it with one pread at the asked offset whenever the range is not
 * wholly held.
 */
#include "record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

RecordFile::~RecordFile() {
  Close();
  delete[] window_;
}

bool RecordFile::Open(const char* path) {
  Close();
  fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
  failed_ = fd_ < 0;
  readFailed_ = false;
  held_ = 0;
  if (window_ == nullptr) window_ = new char[kWindowSize];
  return fd_ >= 0;
}

void RecordFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

size_t RecordFile::Read(uint64_t offset, size_t size, const char** bytes) {
  if (failed_) return 0;
  if (offset < start_ || offset + size > start_ + held_) {
    // Not all of it in the window: the window moves to start at offset.
    ssize_t n;
    do {
      n = ::pread(fd_, window_, kWindowSize, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    start_ = offset;
    held_ = n > 0 ? static_cast<size_t>(n) : 0;
    if (n < 0) readFailed_ = true;
  }
  // After a refill, an offset at or past the end, or a failed pread that left held_ at 0, sets
  // failed_ for every later Read.
  if (offset >= start_ + held_) {
    failed_ = true;
    return 0;
  }
  *bytes = window_ + (offset - start_);
  const size_t available = static_cast<size_t>(start_ + held_ - offset);
  return available < size ? available : size;
}

}  // namespace platform
