#include "hex_line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

constexpr char kDigits[] = "0123456789abcdef";
constexpr char kLineEnd[] = "\r\n";
constexpr size_t kLineEndSize = sizeof kLineEnd - 1;

// Entry b: the line of byte b as it stands on disk.
struct ByteLineTable {
  char line[256][4];
  constexpr ByteLineTable() : line() {
    for (int b = 0; b < 256; ++b) {
      line[b][0] = kDigits[b >> 4];
      line[b][1] = kDigits[b & 0xF];
      line[b][2] = kLineEnd[0];
      line[b][3] = kLineEnd[1];
    }
  }
};

constexpr ByteLineTable kByteLines;
constexpr size_t kByteLineSize = sizeof kByteLines.line[0];
constexpr size_t kWordLineSize = 8 + kLineEndSize;
static_assert(kByteLineSize == 2 + kLineEndSize, "a byte line is two digits and the line end");

}  // namespace

HexLineFile::~HexLineFile() { close(); }

bool HexLineFile::open_unemptied(const char* path, bool owner_only) {
  if (fd_ >= 0) return false;
  fd_ = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, owner_only ? 0600 : 0666);
  failed_ = false;
  used_ = 0;
  return fd_ >= 0;
}

bool HexLineFile::empty() {
  struct stat status;
  if (fd_ < 0 || used_ != 0 || fstat(fd_, &status) != 0) return false;
  return !S_ISREG(status.st_mode) || ftruncate(fd_, 0) == 0;
}

void HexLineFile::flush() {
  for (size_t done = 0; done < used_ && !failed_;) {
    const ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n == 0 || errno != EINTR)
      failed_ = true;
  }
  used_ = 0;
}

void HexLineFile::put_byte_lines(const unsigned char* bytes, size_t count) {
  if (fd_ < 0) return;
  while (count > 0) {
    if (kBufferSize - used_ < kByteLineSize) flush();
    size_t take = (kBufferSize - used_) / kByteLineSize;
    if (take > count) take = count;
    char* out = buffer_ + used_;
#pragma GCC unroll 4
    for (size_t i = 0; i < take; ++i, out += kByteLineSize)
      std::memcpy(out, kByteLines.line[bytes[i]], kByteLineSize);
    used_ += take * kByteLineSize;
    bytes += take;
    count -= take;
  }
}

void HexLineFile::put_word_lines(const unsigned char* bytes, size_t count) {
  if (fd_ < 0) return;
  for (size_t words = count / 4; words > 0;) {
    if (kBufferSize - used_ < kWordLineSize) flush();
    size_t take = (kBufferSize - used_) / kWordLineSize;
    if (take > words) take = words;
    char* out = buffer_ + used_;
    for (size_t i = 0; i < take; ++i, bytes += 4) {
      for (int k = 0; k < 4; ++k, out += 2) std::memcpy(out, kByteLines.line[bytes[k]], 2);
      std::memcpy(out, kLineEnd, kLineEndSize);
      out += kLineEndSize;
    }
    used_ += take * kWordLineSize;
    words -= take;
  }
}

bool HexLineFile::close() {
  if (fd_ < 0) return false;
  flush();
  if (::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  return !failed_;
}

}  // namespace platform
