// Text files of hexadecimal lines (the .dat images and zcode.rom), written
// at memory speed: each byte's two digits and the CR LF line end come from
// a table straight into one large buffer, and each full buffer goes to the
// file in one system call. The line end on disk is CR LF, as for every text
// file that TextOutput writes.
#pragma once

#include <cstddef>

#include "text_output.h"

namespace platform {

class HexLineFile {
 public:
  // Takes over descriptor, a file open for writing (an output opened by
  // OpenGuardedOutput). False, with no file open, when descriptor is -1.
  bool Adopt(int descriptor) { return out_.Adopt(descriptor); }
  bool IsOpen() const { return out_.IsOpen(); }
  // One line of two lowercase hexadecimal digits per byte.
  void PutByteLines(const unsigned char* bytes, size_t count);
  // One line of eight lowercase hexadecimal digits per four bytes, the
  // bytes in their order; a rest of fewer than four bytes is left out.
  void PutWordLines(const unsigned char* bytes, size_t count);
  // Writes what is buffered and closes the file. False when any of it
  // failed to reach the file (or there was no file).
  bool Close() { return out_.Close(); }

 private:
  TextOutput out_;
};

}  // namespace platform
