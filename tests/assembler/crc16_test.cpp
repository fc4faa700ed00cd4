#include "crc16.h"

#include <gtest/gtest.h>

TEST(Crc16Step, MatchesTheCcittFalseCheckValue) {
  int crc = 0xFFFF;
  for (const char* p = "123456789"; *p; ++p) crc = Crc16Step(crc, *p);
  EXPECT_EQ(crc, 0x29B1);
}

TEST(Crc16Step, EqualsTheBitwiseDefinitionForEveryByte) {
  for (int crc : {0x0000, 0xFFFF, 0x1234, 0x8000, 0x55AA}) {
    for (int byte = 0; byte < 256; ++byte) {
      unsigned r = static_cast<unsigned>(crc) ^ (static_cast<unsigned>(byte) << 8);
      for (int bit = 0; bit < 8; ++bit) r = (r & 0x8000) ? ((r << 1) ^ 0x1021) : (r << 1);
      ASSERT_EQ(Crc16Step(crc, byte), static_cast<int>(r & 0xFFFF)) << crc << " " << byte;
    }
  }
}
