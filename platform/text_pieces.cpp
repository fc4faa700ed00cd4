#include "text_pieces.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace platform {

TextPieceReader::TextPieceReader(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {}

TextPieceReader::~TextPieceReader() {
  if (fd_ >= 0) ::close(fd_);
}

// Moves the unread bytes to the front and reads behind them.
void TextPieceReader::fill() {
  const size_t kept = static_cast<size_t>(end_ - begin_);
  std::memmove(buffer_, begin_, kept);
  begin_ = buffer_;
  end_ = buffer_ + kept;
  for (;;) {
    const ssize_t n = ::read(fd_, end_, static_cast<size_t>(buffer_ + kBufferSize - end_));
    if (n > 0) {
      end_ += n;
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    at_end_ = true;
    read_failed_ = n < 0;
    return;
  }
}

char* TextPieceReader::next_piece(int max_length, int* length) {
  if (restore_at_ != nullptr) {
    *restore_at_ = restore_;
    restore_at_ = nullptr;
  }
  if (fd_ < 0) return nullptr;
  if (max_length < 1) max_length = 1;
  if (max_length > kMaxPiece) max_length = kMaxPiece;
  const auto max = static_cast<size_t>(max_length);
  // A piece is decided by at most max + 1 bytes on disk: its characters
  // and, behind a last CR, the LF that makes it a line end.
  while (static_cast<size_t>(end_ - begin_) <= max && !at_end_) fill();
  const size_t window = std::min(static_cast<size_t>(end_ - begin_), max + 1);
  if (window == 0) return nullptr;

  char* const piece = begin_;
  size_t size = 0;  // characters of the piece
  size_t used = 0;  // bytes on disk behind them
  if (const void* lf = std::memchr(piece, '\n', window)) {
    const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - piece);
    if (at > 0 && piece[at - 1] == '\r') {
      piece[at - 1] = '\n';  // CR LF: one line end
      size = at;
      used = at + 1;
    } else {
      size = used = std::min(at + 1, max);
    }
  } else {
    size = used = std::min(window, max);
  }
  begin_ += used;
  if (piece + size < begin_ || begin_ == end_) {
    piece[size] = '\0';  // on a byte already taken, or behind the data
  } else {
    restore_at_ = piece + size;
    restore_ = *restore_at_;
    *restore_at_ = '\0';
  }
  *length = static_cast<int>(size);
  return piece;
}

}  // namespace platform
