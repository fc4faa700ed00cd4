#include "text_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {

namespace {

constexpr size_t kFirstCapacity = 1 << 16;

// read() until count bytes or the end; -1 on a read error.
ssize_t ReadFully(int fd, char* out, size_t count) {
  size_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd, out + got, count - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

namespace {

// The buffer of an input that has gone, kept for the next one: the passes
// read their files one after the other, and fresh memory for each would
// cost a page fault per page.
char* spareBuffer = nullptr;
size_t spareCapacity = 0;

void KeepOrFree(char* buffer, size_t capacity) {
  if (buffer == nullptr) return;
  if (capacity > spareCapacity) std::swap(buffer, spareBuffer), std::swap(capacity, spareCapacity);
  std::free(buffer);
}

}  // namespace

TextInput::~TextInput() {
  if (fd_ >= 0) ::close(fd_);
  KeepOrFree(data_, capacity_);
}

TextInput::Status TextInput::Load(const char* path) {
  if (data_ == nullptr && spareBuffer != nullptr) {
    data_ = spareBuffer;
    capacity_ = spareCapacity;
    spareBuffer = nullptr;
    spareCapacity = 0;
  }
  size_ = position_ = 0;
  identity_ = FileIdentity();
  cut_ = nullptr;
  atEnd_ = false;

  if (data_ != nullptr) data_[0] = '\0';
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kCannotOpen;
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return kCannotOpen;
  }
  identity_ = IdentityOf(fd);
  // A regular file is read in one piece of its size; anything else (and a
  // file that grows meanwhile) in pieces of a growing buffer.
  size_t capacity = S_ISREG(info.st_mode) && info.st_size > 0
                        ? static_cast<size_t>(info.st_size) + 1
                        : kFirstCapacity;
  Status status = kLoaded;
  for (;;) {
    if (capacity_ < capacity + 1 + kPadding) {
      char* grown = static_cast<char*>(std::realloc(data_, capacity + 1 + kPadding));
      if (grown == nullptr) {
        status = kReadError;
        break;
      }
      data_ = grown;
      capacity_ = capacity + 1 + kPadding;
    }
    const ssize_t n = ReadFully(fd, data_ + size_, capacity - size_);
    if (n < 0) {
      status = kReadError;
      break;
    }
    size_ += static_cast<size_t>(n);
    if (size_ < capacity) break;  // the end of the file
    capacity *= 2;
  }
  if (status != kLoaded) {
    ::close(fd);
    size_ = 0;
    if (data_ != nullptr) data_[0] = '\0';
    return status;
  }
  std::memset(data_ + size_, 0, 1 + kPadding);
  fd_ = fd;
  return kLoaded;
}

TextInput::Line TextInput::NextLineAtLimit(size_t maxLength) {
  if (cut_ != nullptr) {
    *cut_ = cutCharacter_;
    cut_ = nullptr;
  }
  char* const start = data_ != nullptr ? data_ + position_ : nullptr;
  const size_t left = size_ - position_;
  if (atEnd_ || left == 0) {
    atEnd_ = true;
    static char empty[1];
    empty[0] = '\0';
    return {start != nullptr ? start : empty, 0, kEndOfFile};
  }
  // A line end among the first maxLength characters, or at the one behind
  // them: a LF there, or a CR LF pair whose CR stands there.
  const size_t searched = left < maxLength + 1 ? left : maxLength + 1;
  char* const lf = static_cast<char*>(std::memchr(start, '\n', searched));
  if (lf != nullptr) {
    char* const end = lf > start && lf[-1] == '\r' ? lf - 1 : lf;
    *end = '\0';
    position_ += static_cast<size_t>(lf - start) + 1;
    return {start, static_cast<size_t>(end - start), kLineEnd};
  }
  if (left <= maxLength) {
    position_ = size_;
    atEnd_ = true;
    return {start, left, kEndOfFile};
  }
  // More than maxLength characters are left, and the first maxLength + 1
  // hold no LF.
  char* const behind = start + maxLength;
  if (behind[0] == '\r' && behind[1] == '\n') {
    position_ += maxLength + 2;
    *behind = '\0';
    return {start, maxLength, kLineEnd};
  }
  position_ += maxLength;
  cut_ = behind;
  cutCharacter_ = *behind;
  *behind = '\0';
  return {start, maxLength, kPiece};
}

}  // namespace platform
