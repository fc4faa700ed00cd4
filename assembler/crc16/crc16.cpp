#include "crc16.h"

#include <array>
#include <cstdint>

namespace {

constexpr unsigned kPolynomial = 0x1021;

constexpr unsigned SwapBytes(unsigned r) { return ((r >> 8) | (r << 8)) & 0xFFFFu; }

// Entry h: the register h << 8 after eight steps of the bitwise definition
// (shift left by one, exclusive-or the polynomial in when the bit shifted
// out was 1), with its two bytes swapped.
//
// A step with byte b takes the register's low byte over as the high byte
// and adds the entry of (old high byte) exclusive-or b. Held with its bytes
// swapped, the register's high byte is its low byte, so the step reads
// s' = (s >> 8) ^ table[(s ^ b) & 0xFF]: from one byte to the next, only an
// exclusive-or and the lookup stand in line.
constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> table{};
  for (unsigned high = 0; high < 256; ++high) {
    unsigned r = high << 8;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x8000u) != 0 ? (r << 1) ^ kPolynomial : r << 1;
    table[high] = static_cast<uint16_t>(SwapBytes(r & 0xFFFFu));
  }
  return table;
}

constexpr std::array<uint16_t, 256> kCrc16Table = MakeCrc16Table();

inline unsigned SwappedStep(unsigned s, unsigned byte) {
  return (s >> 8) ^ kCrc16Table[(s ^ byte) & 0xFFu];
}

}  // namespace

int Crc16Step(int crc, int byte) {
  const unsigned s = SwapBytes(static_cast<unsigned>(crc));
  return static_cast<int>(SwapBytes(SwappedStep(s, static_cast<unsigned>(byte))));
}

int Crc16Bytes(int crc, const unsigned char* bytes, size_t count) {
  unsigned s = SwapBytes(static_cast<unsigned>(crc));
#pragma GCC unroll 4
  for (size_t i = 0; i < count; ++i) s = SwappedStep(s, bytes[i]);
  return static_cast<int>(SwapBytes(s));
}
