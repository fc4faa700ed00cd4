#include "crc16.h"

#include <gtest/gtest.h>

namespace {

// The definition itself: the byte into the high 8 bits of the register,
// then eight shifts left, the polynomial 0x1021 in whenever a 1 falls out.
int BitwiseStep(int crc, int byte) {
  unsigned r = static_cast<unsigned>(crc) ^ ((static_cast<unsigned>(byte) & 0xFFu) << 8);
  for (int bit = 0; bit < 8; ++bit) r = (r & 0x8000u) != 0 ? (r << 1) ^ 0x1021u : r << 1;
  return static_cast<int>(r & 0xFFFFu);
}

TEST(Crc16Step, MatchesTheCcittFalseCheckValue) {
  int crc = 0xFFFF;
  for (const char* p = "123456789"; *p; ++p) crc = Crc16Step(crc, *p);
  EXPECT_EQ(crc, 0x29B1);
}

TEST(Crc16Step, EqualsTheBitwiseDefinitionForEveryStateAndByte) {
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
  EXPECT_EQ(Crc16Bytes(0xFFFF, check, 0), 0xFFFF);
  // Order matters: the reversed text gives another value.
  const unsigned char reversed[] = {'9', '8', '7', '6', '5', '4', '3', '2', '1'};
  EXPECT_NE(Crc16Bytes(0xFFFF, reversed, sizeof reversed), 0x29B1);
  unsigned char all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(255 - i);
  for (int start : {0x0000, 0xFFFF, 0x8000}) {
    int crc = start;
    for (unsigned char b : all) crc = BitwiseStep(crc, b);
    EXPECT_EQ(Crc16Bytes(start, all, sizeof all), crc) << start;
  }
}

}  // namespace
