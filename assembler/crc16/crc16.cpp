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

unsigned StepOver(unsigned s, const unsigned char* bytes, size_t count) {
#pragma GCC unroll 4
  for (size_t i = 0; i < count; ++i) s = SwappedStep(s, bytes[i]);
  return s;
}

// The register as a polynomial over GF(2) below x^16: a byte step is
// r' = (r + b x^8) x^8 mod P, so the register after n more bytes is the one
// before times x^(8n), plus what the n bytes give from 0. Long ranges are
// therefore cut into four lanes stepped side by side (four independent
// chains of lookups instead of one) and joined by these products; n zero
// bytes alone are the one product.
unsigned TimesModP(unsigned a, unsigned b) {
  unsigned r = 0;
  for (int bit = 15; bit >= 0; --bit) {
    r = (r & 0x8000u) != 0 ? ((r << 1) ^ kPolynomial) & 0xFFFFu : (r << 1) & 0xFFFFu;
    if ((b >> bit) & 1u) r ^= a;
  }
  return r;
}

// x^(8n) mod P.
unsigned ShiftByBytes(uint64_t n) {
  unsigned result = 1;
  for (unsigned power = 0x100; n != 0; n >>= 1, power = TimesModP(power, power))
    if ((n & 1) != 0) result = TimesModP(result, power);
  return result;
}

constexpr size_t kLaneThreshold = 4096;  // below it, joining costs more than it saves

}  // namespace

int Crc16Step(int crc, int byte) {
  const unsigned s = SwapBytes(static_cast<unsigned>(crc));
  return static_cast<int>(SwapBytes(SwappedStep(s, static_cast<unsigned>(byte))));
}

int Crc16Bytes(int crc, const unsigned char* bytes, size_t count) {
  const unsigned start = SwapBytes(static_cast<unsigned>(crc));
  if (count < kLaneThreshold) return static_cast<int>(SwapBytes(StepOver(start, bytes, count)));

  const size_t lane = count / 4;  // the last lane also takes the rest
  const unsigned char* const p0 = bytes;
  const unsigned char* const p1 = bytes + lane;
  const unsigned char* const p2 = bytes + 2 * lane;
  const unsigned char* const p3 = bytes + 3 * lane;
  unsigned s0 = start, s1 = 0, s2 = 0, s3 = 0;
  for (size_t i = 0; i < lane; ++i) {
    s0 = SwappedStep(s0, p0[i]);
    s1 = SwappedStep(s1, p1[i]);
    s2 = SwappedStep(s2, p2[i]);
    s3 = SwappedStep(s3, p3[i]);
  }
  const size_t last = count - 3 * lane;
  s3 = StepOver(s3, p3 + lane, last - lane);

  const unsigned after_last = ShiftByBytes(last);
  const unsigned after_lane = ShiftByBytes(lane);
  const unsigned after_two = TimesModP(after_lane, after_last);
  const unsigned after_three = TimesModP(after_lane, after_two);
  const unsigned r = TimesModP(SwapBytes(s0), after_three) ^ TimesModP(SwapBytes(s1), after_two) ^
                     TimesModP(SwapBytes(s2), after_last) ^ SwapBytes(s3);
  return static_cast<int>(r);
}

int Crc16ZeroBytes(int crc, uint64_t count) {
  return static_cast<int>(TimesModP(static_cast<unsigned>(crc), ShiftByBytes(count)));
}
