// A text file written through one large buffer, one system call per full
// buffer. Every line end goes to the disk as CR LF: Put turns a '\n' into
// the pair, and writers that format straight into the buffer end their
// lines with PutLineEnd.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

// The line end of every text file the programs write.
inline constexpr char kLineEnd[] = "\r\n";
inline constexpr size_t kLineEndSize = sizeof kLineEnd - 1;

class TextOutput {
 public:
  static constexpr size_t kBufferSize = 1 << 16;
  // The most that one Space call may ask for.
  static constexpr size_t kMaxSpace = 1 << 12;

  TextOutput();
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // Takes over descriptor, a file open for writing (an output opened by
  // OpenGuardedOutput): writes go to it from where it stands, and Close
  // closes it. False, with no file open, when descriptor is -1.
  bool Adopt(int descriptor);
  bool IsOpen() const { return fd_ >= 0; }
  // Writes what the buffer holds and closes the file. False when anything
  // failed to reach the disk, now or earlier.
  bool Close();
  // False once a write has failed.
  bool Good() const { return !failed_; }

  // One character, a '\n' as CR LF.
  void Put(char c) {
    if (c == '\n') {
      PutLineEnd();
      return;
    }
    if (used_ == kBufferSize) Flush();
    buffer_[used_++] = c;
  }
  void PutLineEnd() { Commit(PutLineEnd(Space(kLineEndSize))); }

  // count copies of bytes[0..length) (at most kMaxSpace), taken as they are;
  // stops early, with false, once a write has failed.
  bool WriteRepeated(const char* bytes, size_t length, uint64_t count);

  // At least count (at most kMaxSpace) bytes to format into; Commit ends
  // what was formatted. Nothing in between is translated.
  char* Space(size_t count) {
    if (kBufferSize - used_ < count) Flush();
    return buffer_ + used_;
  }
  void Commit(char* end) { used_ = static_cast<size_t>(end - buffer_); }
  // Stores a line end at out and returns the position behind it.
  static char* PutLineEnd(char* out) {
    std::memcpy(out, kLineEnd, kLineEndSize);
    return out + kLineEndSize;
  }

 private:
  void Flush();

  int fd_ = -1;
  bool failed_ = false;
  size_t used_ = 0;
  char* buffer_;
};

}  // namespace platform
