// A text file read whole into memory and handed out line by line in place.
//
// The line ends are those of a text-mode stream on a platform that stores
// them as CR LF: a CR LF pair and a lone LF each end a line, and a CR that
// is not followed by LF is an ordinary character. A line longer than the
// reader's limit comes out in pieces of that many characters; a line end
// right behind a full piece belongs to that piece.
#pragma once

#include <cstddef>
#include <cstring>

#include "file_identity.h"

namespace platform {

class TextInput {
 public:
  enum Status { kLoaded, kCannotOpen, kReadError };
  // How a line handed out by NextLine ended.
  enum LineEnd {
    kLineEnd,    // at a line end, which is consumed
    kPiece,      // after the most characters asked for; the line goes on
    kEndOfFile,  // at the end of the file: every later line is empty
  };
  struct Line {
    char* text;     // NUL-terminated, inside the reader's buffer
    size_t length;  // characters before the terminator (NULs of the file count)
    LineEnd end;
  };

  TextInput() = default;
  ~TextInput();
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  // Opens path for reading only and reads it to its end, so that a pipe or
  // a FIFO reads like a file. kCannotOpen: no such file, no permission, or
  // a directory; kReadError: a read failed before the end of the file.
  Status Load(const char* path);

  // The buffer holds this many bytes behind the terminator of the file's
  // last line: a reader may load a few bytes past the end of a line.
  static constexpr size_t kPadding = 32;

  // The next line of at most maxLength characters. The text stays valid
  // until the next call; the buffer's terminator of the line replaces its
  // line end (or, for a piece, the character behind it until the next call).
  Line NextLine(size_t maxLength) {
    // Most lines end at a LF well inside the limit: found here, inline.
    if (cut_ == nullptr && !atEnd_ && position_ < size_) {
      char* const start = data_ + position_;
      const size_t left = size_ - position_;
      const size_t searched = left < maxLength ? left : maxLength;
      char* const lf = static_cast<char*>(std::memchr(start, '\n', searched));
      if (lf != nullptr) {
        char* const end = lf > start && lf[-1] == '\r' ? lf - 1 : lf;
        *end = '\0';
        position_ += static_cast<size_t>(lf - start) + 1;
        return {start, static_cast<size_t>(end - start), kLineEnd};
      }
    }
    return NextLineAtLimit(maxLength);
  }

  // A line has ended at the end of the file.
  bool AtEnd() const { return atEnd_; }
  // Which file the last Load read.
  const FileIdentity& identity() const { return identity_; }
  // The descriptor it was read through, open (for reading only) until the
  // next Load or the end of the reader; -1 when none.
  int descriptor() const { return fd_; }

 private:
  // NextLine for every other line: at the end of the file, behind a piece,
  // or reaching the limit.
  Line NextLineAtLimit(size_t maxLength);

  char* data_ = nullptr;  // the file's bytes, a terminator and the padding
  size_t capacity_ = 0;   // bytes allocated at data_
  size_t size_ = 0;
  size_t position_ = 0;  // where the next line starts
  char* cut_ = nullptr;  // the character a piece's terminator covers, or null
  char cutCharacter_ = '\0';
  bool atEnd_ = false;
  FileIdentity identity_;
  int fd_ = -1;
};

}  // namespace platform
