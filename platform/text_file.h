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

  // For writing, created when missing but not emptied (see TextFile).
  TextFileBuf* open_unemptied(const char* path, bool owner_only = false);
  bool empty();
  bool is_open() const { return file_ != nullptr; }
  int descriptor() const;
  // Flushes and closes; nullptr when anything failed to reach the disk.
  TextFileBuf* close();

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  bool flush_output();

  std::FILE* file_ = nullptr;
  bool write_failed_ = false;
  static constexpr int kBufferSize = 1 << 14;
  char put_area_[kBufferSize];
  char raw_[kBufferSize];
};

class TextFile : public std::ostream {
 public:
  TextFile();

  // Opens path for writing, creating it when missing, without emptying it:
  // the caller can tell which file it is (descriptor) before anything of it
  // is lost, and then calls empty(), which empties a regular file. With
  // owner_only a file that it creates is readable and writable by its owner
  // alone from the start.
  void open_unemptied(const char* path, bool owner_only = false);
  bool empty();
  bool is_open() const { return buf_.is_open(); }
  // The open file's descriptor, -1 when none is open.
  int descriptor() const { return buf_.descriptor(); }
  // Sets failbit when the file could not be completely written.
  void close();

 private:
  TextFileBuf buf_;
};

}  // namespace platform
