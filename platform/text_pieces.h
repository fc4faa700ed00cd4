// Text input read piece by piece, as read_piece reads a TextFile, from one
// large buffer: each piece is handed out in place (no copy per line), and
// the buffer is filled by one system call at a time.
//
// As in every text file the programs read, a CR LF pair on disk reads as
// the single line end '\n', and a CR that is not followed by LF stays an
// ordinary character. Every other byte, NUL included, passes unchanged.
#pragma once

#include <cstring>

namespace platform {

class TextPieceReader {
 public:
  // Opens the file for reading only.
  explicit TextPieceReader(const char* path);
  ~TextPieceReader();
  TextPieceReader(const TextPieceReader&) = delete;
  TextPieceReader& operator=(const TextPieceReader&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }

  // Longest piece that next() can hand out.
  static constexpr int kMaxPiece = 1 << 14;

  // The next piece: at most max_length characters (1 to kMaxPiece), up to
  // and including the next line end. It ends with a NUL behind its length
  // characters, may be changed in place up to that NUL, and stays valid
  // until the next call. *length receives its length. nullptr at the end
  // of the file, or when the file could not be opened or read on.
  char* next(int max_length, int* length) {
    // The usual piece, taken here in the caller's loop: a line that ends in
    // CR LF within the buffer and the limit.
    if (restore_at_ == nullptr && max_length >= 1 && max_length <= kMaxPiece &&
        end_ - begin_ > max_length) {
      char* const piece = begin_;
      if (const void* lf = std::memchr(piece, '\n', static_cast<size_t>(max_length) + 1)) {
        const auto at = static_cast<int>(static_cast<const char*>(lf) - piece);
        if (at > 0 && piece[at - 1] == '\r') {
          piece[at - 1] = '\n';
          piece[at] = '\0';
          begin_ += at + 1;
          *length = at;
          return piece;
        }
      }
    }
    return next_piece(max_length, length);
  }

  // True when reading stopped at an error, not at the end of the file.
  bool read_failed() const { return read_failed_; }

 private:
  // next()'s work in every case.
  char* next_piece(int max_length, int* length);
  void fill();

  int fd_ = -1;
  bool at_end_ = false;
  bool read_failed_ = false;
  // The unread bytes of the file, as they stand on disk.
  char* begin_ = buffer_;
  char* end_ = buffer_;
  // The byte that the NUL behind the last piece stands on, put back by the
  // next call.
  char* restore_at_ = nullptr;
  char restore_ = 0;
  static constexpr int kBufferSize = 1 << 16;
  static_assert(kMaxPiece < kBufferSize, "a piece and the byte behind it fit the buffer");
  char buffer_[kBufferSize + 1];  // + 1: room for the NUL behind a last piece
};

}  // namespace platform
