/*
 * Writes bytes as lines of hexadecimal text through TextOutput. PutByteLines copies each byte's
 * whole line from a table made at compile time, and PutWordLines builds lines of eight digits from
 * the digit-pair table. Both ask for buffer space a chunk at a time and commit each chunk; with no
 * open file they do nothing.
 */
#include "hex_line_file.h"

#include <cstring>

#include "number_text.h"

namespace platform {

namespace {

// Entry b: the line of byte b as it stands on disk.
struct ByteLineTable {
  char line[256][4];
  constexpr ByteLineTable() : line() {
    for (int b = 0; b < 256; ++b) {
      line[b][0] = kDigitPairs.hex[b][0];
      line[b][1] = kDigitPairs.hex[b][1];
      line[b][2] = kLineEnd[0];
      line[b][3] = kLineEnd[1];
    }
  }
};

constexpr ByteLineTable kByteLines;
constexpr size_t kByteLineSize = sizeof kByteLines.line[0];
constexpr size_t kWordLineSize = 8 + kLineEndSize;
static_assert(kByteLineSize == 2 + kLineEndSize, "a byte line is two digits and the line end");

}  // namespace

void HexLineFile::PutByteLines(const unsigned char* bytes, size_t count) {
  if (!out_.IsOpen()) return;
  // Lines per chunk, so that no Space request exceeds TextOutput::kMaxSpace; a longer run goes out
  // over several chunks.
  constexpr size_t kLinesAtOnce = TextOutput::kMaxSpace / kByteLineSize;
  while (count > 0) {
    const size_t take = count < kLinesAtOnce ? count : kLinesAtOnce;
    char* out = out_.Space(take * kByteLineSize);
#pragma GCC unroll 4
    for (size_t i = 0; i < take; ++i, out += kByteLineSize)
      std::memcpy(out, kByteLines.line[bytes[i]], kByteLineSize);
    out_.Commit(out);
    bytes += take;
    count -= take;
  }
}

void HexLineFile::PutWordLines(const unsigned char* bytes, size_t count) {
  if (!out_.IsOpen()) return;
  constexpr size_t kLinesAtOnce = TextOutput::kMaxSpace / kWordLineSize;
  // Only whole words are written: a count of 10 gives two lines and drops the last two bytes.
  for (size_t words = count / 4; words > 0;) {
    const size_t take = words < kLinesAtOnce ? words : kLinesAtOnce;
    char* out = out_.Space(take * kWordLineSize);
    for (size_t i = 0; i < take; ++i, bytes += 4) {
      for (int k = 0; k < 4; ++k, out += 2) std::memcpy(out, kDigitPairs.hex[bytes[k]], 2);
      out = TextOutput::PutLineEnd(out);
    }
    // Commit takes the end of the text written, just behind the last line end.
    out_.Commit(out);
    words -= take;
  }
}

}  // namespace platform
