/*
 * Writes the fixed parts of the image format into a caller's buffer and reads input text. The
 * block writers build on put_u16_le for their length, address and sum fields. Each returns the
 * bytes it wrote, so the caller can move its own cursor. strip_line cleans a line in place before
 * hex_byte reads its digits.
 */
#include "blocks.h"

#include <initializer_list>

#include "crc16.h"
#include "number_text.h"

// Only the low 16 bits of length are kept: 0x12345 is stored as 45 23.
int put_block_header(unsigned char* destination, int32_t length) {
  destination[0] = 0xAA;
  destination[1] = 0x55;
  put_u16_le(destination + 2, static_cast<uint32_t>(length));
  return kBlockHeaderSize;
}

int put_data_block(unsigned char* destination, int32_t address, int32_t length,
                   const unsigned char* source) {
  put_block_header(destination, length);
  put_u16_le(destination + kBlockHeaderSize, static_cast<uint32_t>(address));
  // Without a source the data area keeps its old bytes, so the caller can fill it after the
  // header.
  if (source != nullptr) {
    for (int32_t i = 0; i < length; ++i) destination[kDataBlockHeaderSize + i] = source[i];
  }
  return length + kDataBlockHeaderSize;
}

int put_end_marker(unsigned char* destination, const unsigned char* range_start,
                   int32_t range_length) {
  unsigned sum = 0;
  // The sum runs in an unsigned int, but only its low 16 bits are stored: bytes FF and 02 sum to
  // 0x101, written 01 01.
  for (int32_t i = 0; i < range_length; ++i) sum += range_start[i];
  destination[0] = 0x55;
  destination[1] = 0xAA;
  destination[2] = 0xAA;
  destination[3] = 0x55;
  put_u16_le(destination + 4, sum);
  return kEndMarkerSize;
}

int append_crc16(unsigned char* buffer, int32_t length) {
  if (length < 0) length = 0;
  const int crc = Crc16Bytes(kCrc16Start, buffer, static_cast<size_t>(length));
  // Writes at length and at length + 1, so the buffer needs length + kCrcSize bytes.
  buffer[length] = static_cast<unsigned char>(crc >> 8);
  buffer[length + 1] = static_cast<unsigned char>(crc & 0xFF);
  return crc;
}

unsigned char* put_u16_le(unsigned char* destination, uint32_t value) {
  destination[0] = static_cast<unsigned char>(value);
  destination[1] = static_cast<unsigned char>(value >> 8);
  return destination + 2;
}

unsigned char* put_u32_be(unsigned char* destination, uint32_t value) {
  destination[0] = static_cast<unsigned char>(value >> 24);
  destination[1] = static_cast<unsigned char>(value >> 16);
  destination[2] = static_cast<unsigned char>(value >> 8);
  destination[3] = static_cast<unsigned char>(value);
  return destination + 4;
}

unsigned char* put_u32_le(unsigned char* destination, uint32_t value) {
  destination[0] = static_cast<unsigned char>(value);
  destination[1] = static_cast<unsigned char>(value >> 8);
  destination[2] = static_cast<unsigned char>(value >> 16);
  destination[3] = static_cast<unsigned char>(value >> 24);
  return destination + 4;
}

uint32_t swap_u32(uint32_t value) {
  // Reverses the byte order: 0x11223344 becomes 0x44332211.
  return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

namespace {

// What strip_line does with each character.
enum class StripClass : unsigned char { kKeep, kRemove, kEnd };

struct StripTable {
  StripClass of[256];
  // Built at compile time; each character not listed stays kKeep.
  constexpr StripTable() : of() {
    for (StripClass& c : of) c = StripClass::kKeep;
    for (unsigned char c : {' ', '\t', '\r', '\n'}) of[c] = StripClass::kRemove;
    for (unsigned char c : {'\0', '#'}) of[c] = StripClass::kEnd;
  }
};

constexpr StripTable kStripTable;

}  // namespace

char strip_line(char* line) {
  // Same result as removing each blank in place, in one pass.
  char* out = line;
  // out never gets ahead of in, since each character read writes at most one: "a b#c" becomes
  // "ab".
  for (const char* in = line;; ++in) {
    const StripClass c = kStripTable.of[static_cast<unsigned char>(*in)];
    if (c == StripClass::kKeep)
      *out++ = *in;
    else if (c == StripClass::kEnd)
      break;
  }
  *out = '\0';
  return line[0];
}

int hex_digit(char c) {
  const int value = platform::DigitValueOf(c);
  return value == platform::kNoDigit ? 0 : value;
}

int hex_byte(const char* text) {
  const int high = hex_digit(text[0]);
  // With a one-character text the terminator is not read past; that digit alone becomes the high
  // nibble.
  const int low = text[0] == '\0' ? 0 : hex_digit(text[1]);
  return high * 16 + low;
}
