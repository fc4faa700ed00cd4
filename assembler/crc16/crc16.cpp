#include "crc16.h"

#include <array>
#include <cstdint>

namespace {

constexpr unsigned kPolynomial = 0x1021;

// Entry h: the register h << 8 after eight steps of the bitwise definition
// (shift left by one, exclusive-or the polynomial in when the bit shifted
// out was 1). A step with byte b then takes the register's low byte over as
// the high byte and adds the entry of its old high byte exclusive-or b.
constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> table{};
  for (unsigned high = 0; high < 256; ++high) {
    unsigned r = high << 8;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x8000u) != 0 ? (r << 1) ^ kPolynomial : r << 1;
    table[high] = static_cast<uint16_t>(r);
  }
  return table;
}

constexpr std::array<uint16_t, 256> kCrc16Table = MakeCrc16Table();

inline unsigned Step(unsigned crc, unsigned byte) {
  return ((crc << 8) & 0xFF00u) ^ kCrc16Table[((crc >> 8) ^ byte) & 0xFFu];
}

}  // namespace

int Crc16Step(int crc, int byte) {
  return static_cast<int>(Step(static_cast<unsigned>(crc), static_cast<unsigned>(byte)));
}

int Crc16Bytes(int crc, const unsigned char* bytes, size_t count) {
  auto r = static_cast<unsigned>(crc);
  for (size_t i = 0; i < count; ++i) r = Step(r, bytes[i]);
  return static_cast<int>(r);
}
