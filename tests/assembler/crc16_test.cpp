/*
 * Checks the CRC-16 helpers against a plain bit-by-bit model of the same register. It covers
 * single steps over every 16-bit state and every byte, whole byte ranges (short and long), and
 * runs of zero bytes. Every expected value is built by repeating the one-byte step from the same
 * start value, so Crc16Bytes and Crc16ZeroBytes must agree exactly with Crc16Step applied in
 * order.
 */
#include "crc16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The definition itself: the byte into the high 8 bits of the register,
// then eight shifts left, the polynomial 0x1021 in whenever a 1 falls out.
int BitwiseStep(int crc, int byte) {
  // Only the low 8 bits of byte enter the register, so -1 acts as 0xFF. The final mask is needed
  // because the left shifts push r past bit 15.
  unsigned r = static_cast<unsigned>(crc) ^ ((static_cast<unsigned>(byte) & 0xFFu) << 8);
  for (int bit = 0; bit < 8; ++bit) r = (r & 0x8000u) != 0 ? (r << 1) ^ 0x1021u : r << 1;
  return static_cast<int>(r & 0xFFFFu);
}

TEST(Crc16Step, MatchesTheCcittFalseCheckValue) {
  int crc = 0xFFFF;
  // The nine ASCII digits start from 0xFFFF, the starting value of the variant named in the test
  // name, and must end at its check value.
  for (const char* p = "123456789"; *p; ++p) crc = Crc16Step(crc, *p);
  EXPECT_EQ(crc, 0x29B1);
}

TEST(Crc16Step, EqualsTheBitwiseDefinitionForEveryStateAndByte) {
  // Tries all 65536 states times 256 bytes. FAIL ends the test at the first mismatch instead of
  // reporting millions of them.
  for (int crc = 0; crc <= 0xFFFF; ++crc) {
    for (int byte = 0; byte < 256; ++byte) {
      const int expected = BitwiseStep(crc, byte);
      const int got = Crc16Step(crc, byte);
      if (got != expected) FAIL() << "state " << crc << ", byte " << byte << ": " << got;
    }
  }
}

TEST(Crc16Step, UsesOnlyTheLowEightBitsOfTheByte) {
  for (int byte : {-1, -128, 0x1FF, 0x7F00, 0x12345678}) {
    EXPECT_EQ(Crc16Step(0xFFFF, byte), BitwiseStep(0xFFFF, byte & 0xFF)) << byte;
    EXPECT_EQ(Crc16Step(0x1234, byte), BitwiseStep(0x1234, byte & 0xFF)) << byte;
  }
}

TEST(Crc16Bytes, StepsOverTheBytesInOrder) {
  const unsigned char check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(Crc16Bytes(0xFFFF, check, sizeof check), 0x29B1);
  // A zero length must return the start value unchanged.
  EXPECT_EQ(Crc16Bytes(0xFFFF, check, 0), 0xFFFF);
  unsigned char all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(255 - i);
  for (int start : {0x0000, 0xFFFF, 0x8000}) {
    int crc = start;
    for (unsigned char b : all) crc = BitwiseStep(crc, b);
    EXPECT_EQ(Crc16Bytes(start, all, sizeof all), crc) << start;
  }
}

// Long ranges go in lanes that are joined afterwards: lengths on both sides
// of where the lanes start, with every rest of a lane, and long ones.
TEST(Crc16Bytes, LongRangesEqualTheStepByStepValue) {
  // The fixed seed gives every run the same pseudo-random bytes; each byte is the top 8 bits of
  // the new state.
  std::vector<unsigned char> bytes(200003);
  uint32_t x = 12345;
  for (unsigned char& b : bytes)
    b = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 24);
  std::vector<size_t> lengths;
  // Fifteen consecutive lengths straddle the point where lanes begin, so each possible leftover of
  // a lane is met at least once.
  for (size_t n = 4090; n <= 4104; ++n) lengths.push_back(n);
  for (size_t n : {8191, 8192, 65535, 65536, 65537, 131071, 200003}) lengths.push_back(n);
  for (size_t n : lengths) {
    for (int start : {0xFFFF, 0x0000, 0x1D0F}) {
      int crc = start;
      for (size_t i = 0; i < n; ++i) crc = Crc16Step(crc, bytes[i]);
      ASSERT_EQ(Crc16Bytes(start, bytes.data(), n), crc) << n << " from " << start;
    }
  }
}

TEST(Crc16ZeroBytes, EqualsThatManyStepsWithTheByteZero) {
  for (uint64_t count : {0, 1, 2, 255, 4096, 70000}) {
    for (int start : {0xFFFF, 0x0000, 0x0001, 0x8000, 0x1D0F, 0x29B1}) {
      int crc = start;
      // The reference steps one zero byte at a time, up to 70000 of them, so Crc16ZeroBytes must
      // match however it shortcuts the count.
      for (uint64_t i = 0; i < count; ++i) crc = Crc16Step(crc, 0);
      EXPECT_EQ(Crc16ZeroBytes(start, count), crc) << count << " from " << start;
    }
  }
}

}  // namespace
