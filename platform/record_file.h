// A file read at byte offsets through one fixed window: a reader that asks
// for records in about the order they are stored reads the disk once per
// window, and memory stays the same however large the file is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file_identity.h"

namespace platform {

class RecordFile {
 public:
  static constexpr size_t kWindowSize = 1 << 16;

  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens path for reading only; false when it cannot be opened.
  bool Open(const char* path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // Which file is open.
  FileIdentity Identity() const { return IdentityOf(fd_); }
  // A read from the disk failed: the end the reader saw is no end of file.
  bool ReadFailed() const { return readFailed_; }

  // Up to size bytes at offset (at most kWindowSize); how many there are:
  // fewer at the end of the file. Once a read has found nothing there (the
  // offset lies at or beyond the end, or the read failed) the file has
  // failed, and every later read gives 0 bytes, as a stream does.
  size_t Read(uint64_t offset, size_t size, const char** bytes);

 private:
  int fd_ = -1;
  bool failed_ = false;
  bool readFailed_ = false;
  uint64_t start_ = 0;  // offset of window_[0]
  size_t held_ = 0;     // bytes in the window
  char* window_ = nullptr;
};

}  // namespace platform
