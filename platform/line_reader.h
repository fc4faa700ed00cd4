// Text files read line by line, in place, for both programs.
//
// The line ends are those of a text-mode stream on a platform that stores
// them as CR LF: a CR LF pair and a lone LF each end a line, and a CR that
// is not followed by LF is an ordinary character. Every other byte, NUL
// included, passes unchanged.
//
// The bytes come from one of two stores:
// - Load reads the whole file into a buffer of the process, behind which
//   kPadding bytes may be read past any line; a read error is known before
//   the first line;
// - a reader made on a window (WindowReader) reads the file through it, a
//   system call at a time, and allocates nothing.
// Either store hands out its text in one of two ways:
// - NextLine: a line of at most maxLength characters with its line end
//   taken off; a longer line comes out in pieces of that many characters,
//   and a line end right behind a full piece belongs to that piece;
// - NextPiece: at most maxLength characters up to and including the next
//   line end, which reads as one '\n' (the pieces of fgets on such a
//   stream); the rest of a longer line comes as further pieces, or is
//   passed over up to and including its line end.
#pragma once

#include <cstddef>
#include <cstring>

#include "file_identity.h"

namespace platform {

// Whether c ends the text of a line handed out by NextPiece: its line end,
// which reads as '\n', or a lone CR. The reader passes a lone CR on as an
// ordinary character; the readers of romsmith's files end a line's text at
// it as well.
constexpr bool EndsLineText(char c) { return c == '\r' || c == '\n'; }

class LineReader {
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
  // What NextPiece does with a line longer than its piece.
  enum LongLine {
    kRestInPieces,    // the rest comes as further pieces
    kRestPassedOver,  // the rest, up to and including its line end, is never read
  };

  // A reader of whole files (Load).
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens path for reading only and reads it to its end, so that a pipe or
  // a FIFO reads like a file. kCannotOpen: no such file, no permission, or
  // a directory; kReadError: a read failed before the end of the file.
  Status Load(const char* path);

  // Bytes behind the terminator of a loaded file's last line: a reader may
  // load this many bytes past the end of any line.
  static constexpr size_t kPadding = 32;
  // The longest piece or line a window reader hands out.
  static constexpr size_t kMaxWindowLine = 1 << 14;

  // The next line of at most maxLength characters. The text stays valid
  // until the next call; the terminator replaces its line end (or, for a
  // piece, the character behind it until the next call).
  Line NextLine(size_t maxLength) {
    const Span span = Scan(maxLength);
    char* const text = begin_;
    if (!span.ended) return LineWithoutEnd(maxLength);
    text[span.length] = '\0';  // on the line end, which is taken
    begin_ += span.used;
    return {text, span.length, kLineEnd};
  }

  // The next piece: at most maxLength characters (1 to kMaxWindowLine), up
  // to and including the next line end. It ends with a NUL behind its
  // *length characters, may be changed in place up to that NUL, and stays
  // valid until the next call. nullptr at the end of the file, or when the
  // file could not be opened or read on. A full piece without a line end
  // leaves the rest of its line as longLine says; a line of maxLength
  // characters and its line end is such a line too, its rest the line end.
  char* NextPiece(size_t maxLength, int* length, LongLine longLine = kRestInPieces) {
    // The usual piece, taken in the caller's loop: a line that ends in CR LF
    // within the limit and the unread bytes.
    if (cut_ == nullptr && !passOver_ && maxLength - 1 < kMaxWindowLine &&
        Available() > maxLength) {
      const Span span = Find(maxLength - 1);
      if (span.ended && span.used == span.length + 2) {
        char* const piece = begin_;
        piece[span.length] = '\n';
        piece[span.length + 1] = '\0';  // on the LF, which is taken
        begin_ += span.used;
        *length = static_cast<int>(span.length + 1);
        longLine_ = longLine_ && !atLineStart_;
        atLineStart_ = true;
        return piece;
      }
    }
    return PieceOutOfLine(maxLength, length, longLine);
  }

  // The last piece belongs to a line of more characters before its line
  // end than the piece that began it could take.
  bool InLongLine() const { return longLine_; }

  // Gives a loaded file's buffer back for the files read after it, once no
  // text of it is needed any more: every later line is empty and at the end
  // of the file. The file stays open.
  void Release();

  // A line has ended at the end of the file.
  bool AtEnd() const { return atEnd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // The descriptor the file is read through, open (for reading only) until
  // the next Load or the end of the reader; -1 when none.
  int Descriptor() const { return fd_; }
  // Reading stopped at an error, not at the end of the file.
  bool ReadFailed() const { return readFailed_; }
  // Which file the last Load read.
  const FileIdentity& Identity() const { return identity_; }

 protected:
  // A reader through the window of size bytes (the last of them holds the
  // NUL behind a last piece); Open names its file.
  LineReader(char* window, size_t size) : window_(window), windowSize_(size - 1) {}
  // Opens path for reading only; a directory opens, and its first read fails.
  void Open(const char* path);

 private:
  // The next line as it stands in the buffer: length characters before its
  // line end (when ended), used bytes of the file with the line end.
  struct Span {
    size_t length;
    size_t used;
    bool ended;
  };

  size_t Available() const { return static_cast<size_t>(end_ - begin_); }

  // The line end among the next limit characters, or right behind them,
  // once the character under a terminator is back and the bytes that
  // decide the line are read.
  Span Scan(size_t limit) {
    if (cut_ != nullptr) {
      *cut_ = cutCharacter_;
      cut_ = nullptr;
    }
    // A CR LF pair right behind limit characters decides the line.
    if (!atEof_ && Available() < limit + 2) Fill(limit + 2);
    return Find(limit);
  }

  // The line end among the unread bytes, as Scan.
  Span Find(size_t limit) const {
    const size_t left = Available();
    const size_t searched = left < limit + 2 ? left : limit + 2;
    const void* lf = searched != 0 ? std::memchr(begin_, '\n', searched) : nullptr;
    if (lf != nullptr) {
      const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - begin_);
      if (at > 0 && begin_[at - 1] == '\r') return {at - 1, at + 1, true};
      if (at <= limit) return {at, at + 1, true};
    }
    return {left < limit ? left : limit, 0, false};
  }

  // Puts a NUL at end: on a byte of the file still to be read, it stands
  // there until the next call.
  void Terminate(char* end) {
    if (end == begin_ && begin_ < end_) {
      cut_ = end;
      cutCharacter_ = *end;
    }
    *end = '\0';
  }

  // NextLine for a line that has no line end within the limit: a piece, or
  // the last line.
  Line LineWithoutEnd(size_t maxLength);
  // NextPiece for every piece but the usual one.
  char* PieceOutOfLine(size_t maxLength, int* length, LongLine longLine);
  // Whether characters other than a line end follow the size bytes of the
  // piece to be handed out; reads the two bytes behind them first.
  bool LineGoesOnBehind(size_t size);
  // Reads past the next line end, or to the end of the file.
  void PassOverRestOfLine();
  // Reads until wanted bytes are unread or the file has ended.
  void Fill(size_t wanted);
  void Close();
  void EmptyText();

  // The window of a window reader; null for whole files.
  char* const window_ = nullptr;
  const size_t windowSize_ = 0;
  // A whole file's buffer: the bytes, a terminator and the padding.
  char* data_ = nullptr;
  size_t capacity_ = 0;
  // The unread bytes, as they stand on disk.
  char none_[1] = {'\0'};
  char* begin_ = none_;
  char* end_ = none_;
  bool atEof_ = true;  // nothing more to read into the buffer
  bool atEnd_ = false;
  bool readFailed_ = false;
  char* cut_ = nullptr;  // the character a terminator covers, or null
  char cutCharacter_ = '\0';
  // Pieces: the next one begins a line; the last one belongs to a long line;
  // the rest of the last one's line is to be passed over.
  bool atLineStart_ = true;
  bool longLine_ = false;
  bool passOver_ = false;
  FileIdentity identity_;
  int fd_ = -1;
};

// A reader with its window inside: a file read through it allocates nothing.
class WindowReader : public LineReader {
 public:
  // No file until Open.
  WindowReader() : LineReader(bytes_, sizeof bytes_) {}
  explicit WindowReader(const char* path) : WindowReader() { Open(path); }
  using LineReader::Open;

 private:
  static constexpr size_t kWindowSize = 1 << 16;
  static_assert(kMaxWindowLine + 2 < kWindowSize, "a piece and its line end fit the window");
  char bytes_[kWindowSize + 1];
};

}  // namespace platform
