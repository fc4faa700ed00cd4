// Text-mode file streams.
//
// Both programs store every line end of the text files they write as CR LF,
// and read a CR LF pair back as the single line end '\n'. A CR that is not
// followed by LF stays an ordinary character. Nothing outside this layer
// deals with line ends by hand: code writes '\n' and reads '\n'.
//
// TextFile behaves like std::fstream (open, is_open, close, getline, <<,
// seekg ...). Positions given to seekg are byte offsets in the file on disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <streambuf>

namespace platform {

class TextFileBuf : public std::streambuf {
 public:
  TextFileBuf();
  ~TextFileBuf() override;
  TextFileBuf(const TextFileBuf&) = delete;
  TextFileBuf& operator=(const TextFileBuf&) = delete;

  // Modes as for std::filebuf: in ("r", must exist), out or out|trunc
  // ("w", created or emptied), in|out ("r+", must exist), out|app ("a").
  TextFileBuf* open(const char* path, std::ios::openmode mode);
  // For writing, on a file already open (see TextFile::adopt).
  TextFileBuf* adopt(int descriptor);
  bool is_open() const { return file_ != nullptr; }
  int descriptor() const;
  bool read_failed() const { return read_failed_; }
  // Flushes and closes; nullptr when anything failed to reach the disk.
  TextFileBuf* close();
  // read_piece's work on this buffer: copies at most size - 1 characters, up
  // to and including the next '\n', and returns how many (0 at the end).
  int get_piece(char* buf, int size);

 protected:
  int_type underflow() override;
  int_type overflow(int_type ch) override;
  int sync() override;
  pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios::openmode which) override;

 private:
  bool flush_output();

  TextFileBuf* start(std::FILE* file);

  std::FILE* file_ = nullptr;
  bool write_failed_ = false;
  bool read_failed_ = false;
  // The first read after a seek is short: a reader that seeks from record
  // to record takes one record, not a whole buffer, each time.
  bool after_seek_ = false;
  static constexpr int kBufferSize = 1 << 14;
  static constexpr int kReadAfterSeek = 128;
  char get_area_[kBufferSize];
  char put_area_[kBufferSize];
  char raw_[kBufferSize];
};

class TextFile : public std::iostream {
 public:
  TextFile();
  TextFile(const char* path, std::ios::openmode mode);

  void open(const char* path, std::ios::openmode mode);
  // Takes over descriptor, a file open for writing (an output opened by
  // OpenGuardedOutput); sets failbit, with no file open, when descriptor is
  // -1 or cannot be taken over (and then closes it).
  void adopt(int descriptor);
  bool is_open() const { return buf_.is_open(); }
  // The open file's descriptor, -1 when none is open.
  int descriptor() const { return buf_.descriptor(); }
  // A read from the disk failed: the end the reader saw is no end of file.
  bool read_failed() const { return buf_.read_failed(); }
  // Sets failbit when the file could not be completely written.
  void close();

 private:
  TextFileBuf buf_;
};

// Reads one piece of a text file as fgets does: at most size - 1
// characters, up to and including the next '\n'; the piece is always
// NUL-terminated. Returns false, with an empty buffer, at end of file.
bool read_piece(std::istream& in, char* buf, int size);

// printf-style output into a text stream; '\n' becomes CR LF on disk.
void print(std::ostream& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace platform
