#include "line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "prefault.h"

namespace platform {

namespace {

constexpr size_t kFirstCapacity = 1 << 16;

// The buffers of whole files that are read no more, kept for the next
// ones: a run reads its files one after the other, a few at a time, and
// memory that the process has not touched yet costs a page fault per page
// on its first read.
struct Spare {
  char* data;
  size_t capacity;
};
constexpr int kSpares = 4;
Spare spares[kSpares];

// For the file of wanted bytes, a is a better spare than b: it holds the
// file with less room left over, or it holds it and b does not, or neither
// does and a is larger (to grow the least).
bool Better(const Spare& a, const Spare& b, size_t wanted) {
  const bool aFits = a.capacity >= wanted;
  const bool bFits = b.capacity >= wanted;
  if (aFits != bFits) return aFits;
  return aFits ? a.capacity < b.capacity : a.capacity > b.capacity;
}

// The best spare for wanted bytes; an empty one when none is kept.
Spare TakeSpare(size_t wanted) {
  int best = -1;
  for (int i = 0; i < kSpares; ++i)
    if (spares[i].data != nullptr && (best < 0 || Better(spares[i], spares[best], wanted)))
      best = i;
  if (best < 0) return {nullptr, 0};
  const Spare taken = spares[best];
  spares[best] = {nullptr, 0};
  return taken;
}

// Keeps the buffer in place of the smallest spare, which is freed.
void KeepSpare(char* data, size_t capacity) {
  if (data == nullptr) return;
  int smallest = 0;
  for (int i = 1; i < kSpares; ++i)
    if (spares[i].capacity < spares[smallest].capacity) smallest = i;
  if (spares[smallest].capacity > capacity) {
    std::free(data);
    return;
  }
  std::free(spares[smallest].data);
  spares[smallest] = {data, capacity};
}

// read() until count bytes or the end; for a file of known size, once (it
// may come back short). -1 on a read error.
ssize_t ReadUpTo(int fd, char* out, size_t count, bool sized) {
  size_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd, out + got, count - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    got += static_cast<size_t>(n);
    if (sized) break;
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

LineReader::~LineReader() {
  Close();
  KeepSpare(data_, capacity_);
}

// No text left: every later line is empty, at the end of the file.
void LineReader::EmptyText() {
  begin_ = end_ = none_;
  none_[0] = '\0';
  cut_ = nullptr;
  atEof_ = true;
}

void LineReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  EmptyText();
  atEnd_ = false;
  readFailed_ = false;
  atLineStart_ = true;
  longLine_ = false;
  passOver_ = false;
  identity_ = FileIdentity();
}

void LineReader::Release() {
  KeepSpare(data_, capacity_);
  data_ = nullptr;
  capacity_ = 0;
  EmptyText();
  atEnd_ = true;
}

void LineReader::Open(const char* path) {
  Close();
  fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
  begin_ = end_ = window_;
  atEof_ = fd_ < 0;
}

LineReader::Status LineReader::Load(const char* path) {
  Close();
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kCannotOpen;
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return kCannotOpen;
  }
  identity_ = IdentityOf(fd);
  // A regular file is read by one read of its size and one byte more: a
  // read that stops at its size is its end, and one that fills the byte
  // more tells that it has grown meanwhile. Anything else (a pipe, a file
  // of /proc) is read to a read of nothing, into a growing buffer.
  const bool sized = S_ISREG(info.st_mode) && info.st_size > 0;
  const size_t fileSize = sized ? static_cast<size_t>(info.st_size) : 0;
  size_t capacity = sized ? fileSize + 1 : kFirstCapacity;
  if (capacity_ < capacity + 1 + kPadding) {
    KeepSpare(data_, capacity_);
    const Spare spare = TakeSpare(capacity + 1 + kPadding);
    data_ = spare.data;
    capacity_ = spare.capacity;
  }
  size_t size = 0;
  Status status = kLoaded;
  for (;;) {
    if (capacity_ < capacity + 1 + kPadding) {
      char* grown = static_cast<char*>(std::realloc(data_, capacity + 1 + kPadding));
      if (grown == nullptr) {
        status = kReadError;
        break;
      }
      // The bytes kept from before are mapped already.
      Prefault(grown + capacity_, capacity + 1 + kPadding - capacity_);
      data_ = grown;
      capacity_ = capacity + 1 + kPadding;
    }
    const ssize_t n = ReadUpTo(fd, data_ + size, capacity - size, sized);
    if (n < 0) {
      status = kReadError;
      break;
    }
    size += static_cast<size_t>(n);
    if (size == capacity)
      capacity *= 2;
    else if (n == 0 || !sized || size >= fileSize)
      break;  // the end of the file
  }
  if (status != kLoaded) {
    ::close(fd);
    identity_ = FileIdentity();
    return status;
  }
  std::memset(data_ + size, 0, 1 + kPadding);
  begin_ = data_;
  end_ = data_ + size;
  fd_ = fd;
  return kLoaded;
}

void LineReader::Fill(size_t wanted) {
  if (wanted > windowSize_) wanted = windowSize_;
  while (Available() < wanted && !atEof_) {
    // The unread bytes move to the front; the read goes behind them.
    const size_t kept = Available();
    std::memmove(window_, begin_, kept);
    begin_ = window_;
    end_ = window_ + kept;
    for (;;) {
      const ssize_t n = ::read(fd_, end_, static_cast<size_t>(window_ + windowSize_ - end_));
      if (n > 0) {
        end_ += n;
        break;
      }
      if (n < 0 && errno == EINTR) continue;
      atEof_ = true;
      readFailed_ = n < 0;
      break;
    }
  }
}

LineReader::Line LineReader::LineWithoutEnd(size_t maxLength) {
  char* const text = begin_;
  const size_t left = Available();
  if (left <= maxLength) {
    // The last line, or one of the empty lines behind it.
    atEnd_ = true;
    begin_ = end_;
    *end_ = '\0';  // behind the bytes: the buffer's own room for it
    return {text, left, kEndOfFile};
  }
  begin_ += maxLength;
  Terminate(text + maxLength);
  return {text, maxLength, kPiece};
}

char* LineReader::PieceOutOfLine(size_t maxLength, int* length, LongLine longLine) {
  if (passOver_) PassOverRestOfLine();
  if (maxLength < 1) maxLength = 1;
  if (maxLength > kMaxWindowLine) maxLength = kMaxWindowLine;
  const Span span = Scan(maxLength - 1);
  if (atLineStart_) longLine_ = false;
  size_t size;
  if (span.ended) {
    size = span.length + 1;
    atLineStart_ = true;
  } else {
    size = span.length < Available() ? span.length + 1 : span.length;
    if (size == 0) return nullptr;
    atLineStart_ = false;
    if (size == maxLength) {
      // A full piece: the line may go on behind it.
      if (LineGoesOnBehind(size)) longLine_ = true;
      passOver_ = longLine == kRestPassedOver;
      atLineStart_ = passOver_;
    }
  }
  char* const piece = begin_;
  if (span.ended) {
    piece[span.length] = '\n';  // a CR LF pair reads as one '\n'
    begin_ += span.used;
  } else {
    begin_ += size;
  }
  Terminate(piece + size);
  *length = static_cast<int>(size);
  return piece;
}

bool LineReader::LineGoesOnBehind(size_t size) {
  if (!atEof_ && Available() < size + 2) Fill(size + 2);
  const size_t behind = Available() - size;
  if (behind == 0 || begin_[size] == '\n') return false;
  return !(begin_[size] == '\r' && behind >= 2 && begin_[size + 1] == '\n');
}

void LineReader::PassOverRestOfLine() {
  passOver_ = false;
  if (cut_ != nullptr) {
    *cut_ = cutCharacter_;  // which may be the line end itself
    cut_ = nullptr;
  }
  for (;;) {
    if (char* lf = static_cast<char*>(std::memchr(begin_, '\n', Available()))) {
      begin_ = lf + 1;
      return;
    }
    begin_ = end_;
    if (atEof_) return;
    Fill(1);
  }
}

}  // namespace platform
