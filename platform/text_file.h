// A text-mode output stream for the log.
//
// Every line end written as '\n' is stored as CR LF, as in every text file
// the programs write.
#pragma once

#include <cstdio>
#include <ostream>
#include <streambuf>

namespace platform {

class TextFileBuf : public std::streambuf {
 public:
  TextFileBuf();
  ~TextFileBuf() override;
  TextFileBuf(const TextFileBuf&) = delete;
  TextFileBuf& operator=(const TextFileBuf&) = delete;

  // For writing, on a file already open (see TextFile::Adopt).
  TextFileBuf* Adopt(int descriptor);
  bool IsOpen() const { return file_ != nullptr; }
  // Flushes and closes; nullptr when anything failed to reach the disk.
  TextFileBuf* Close();

 protected:
  int_type overflow(int_type ch) override;

 private:
  bool FlushOutput();

  std::FILE* file_ = nullptr;
  bool write_failed_ = false;
  static constexpr int kBufferSize = 1 << 14;
  char put_area_[kBufferSize];
  char raw_[kBufferSize];
};

class TextFile : public std::ostream {
 public:
  TextFile();

  // Takes over descriptor, a file open for writing (an output opened by
  // OpenGuardedOutput); sets failbit, with no file open, when descriptor is
  // -1 or cannot be taken over (and then closes it).
  void Adopt(int descriptor);
  bool IsOpen() const { return buf_.IsOpen(); }
  // Sets failbit when the file could not be completely written.
  void Close();

 private:
  TextFileBuf buf_;
};

}  // namespace platform
