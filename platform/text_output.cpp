#include "text_output.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Buffers of outputs that have gone, kept for the next ones: a run opens and
// closes several outputs one after the other, and fresh memory for each
// would cost a page fault per page.
constexpr int kKeptBuffers = 4;
char* keptBuffers[kKeptBuffers];
int keptCount = 0;

char* TakeBuffer() {
  return keptCount > 0 ? keptBuffers[--keptCount] : new char[TextOutput::kBufferSize];
}

void GiveBack(char* buffer) {
  if (keptCount < kKeptBuffers)
    keptBuffers[keptCount++] = buffer;
  else
    delete[] buffer;
}

}  // namespace

TextOutput::TextOutput() : buffer_(TakeBuffer()) {}

TextOutput::~TextOutput() {
  Close();
  GiveBack(buffer_);
}

bool TextOutput::Adopt(int descriptor) {
  Close();
  failed_ = false;
  used_ = 0;
  fd_ = descriptor;
  return fd_ >= 0;
}

bool TextOutput::Close() {
  if (fd_ < 0) return false;
  Flush();
  if (::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  return !failed_;
}

void TextOutput::Flush() {
  if (fd_ < 0 && used_ != 0) failed_ = true;
  size_t done = 0;
  while (done < used_ && !failed_) {
    const ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    done += static_cast<size_t>(n);
  }
  used_ = 0;
}

bool TextOutput::WriteRepeated(const char* bytes, size_t length, uint64_t count) {
  while (count > 0 && !failed_) {
    const uint64_t fit = (kBufferSize - used_) / length;
    if (fit == 0) {
      Flush();
      continue;
    }
    // One copy, then the copies made so far doubled until there are take.
    const uint64_t take = fit < count ? fit : count;
    char* const start = buffer_ + used_;
    const size_t total = static_cast<size_t>(take) * length;
    std::memcpy(start, bytes, length);
    for (size_t done = length; done < total; done *= 2)
      std::memcpy(start + done, start, done < total - done ? done : total - done);
    used_ += total;
    count -= take;
  }
  return !failed_;
}

}  // namespace platform
