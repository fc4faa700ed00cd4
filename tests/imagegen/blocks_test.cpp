/*
 * Checks the byte-level helpers used to build images. It covers data blocks and the end marker
 * with its 16-bit sum, the appended CRC, word stores and line stripping. It also checks hex-digit
 * parsing against the platform digit table for all 256 byte values. Buffers are pre-filled with a
 * marker so that bytes a helper leaves alone stay visible.
 */
#include "blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "number_text.h"
#include "test_files.h"

namespace {

TEST(PutDataBlock, HeaderLengthAddressAndData) {
  unsigned char buf[16] = {};
  const unsigned char data[] = {0x11, 0x22, 0x33};
  // The block is the AA 55 header, the length 3 as 03 00, the address 0x1234 low byte first as 34
  // 12, then the data; the returned size is 6 + 3 = 9.
  EXPECT_EQ(put_data_block(buf, 0x1234, 3, data), 9);
  EXPECT_EQ(Bytes(buf, buf + 9), (Bytes{0xAA, 0x55, 0x03, 0x00, 0x34, 0x12, 0x11, 0x22, 0x33}));
}

TEST(PutDataBlock, EmptyBlockAndMissingAddress) {
  unsigned char buf[8];
  std::memset(buf, 0x77, sizeof buf);
  // Address -1 is stored as FF FF. The seventh byte keeps its 0x77 marker, so an empty block
  // writes only its six header bytes.
  EXPECT_EQ(put_data_block(buf, -1, 0, nullptr), 6);
  EXPECT_EQ(Bytes(buf, buf + 7), (Bytes{0xAA, 0x55, 0x00, 0x00, 0xFF, 0xFF, 0x77}));
}

TEST(PutDataBlock, WithoutSourceLeavesTheDataBytes) {
  unsigned char buf[9];
  std::memset(buf, 0x5C, sizeof buf);
  // With no data source the returned size still counts the three data bytes, but they keep their
  // marker.
  EXPECT_EQ(put_data_block(buf, 0x40, 3, nullptr), 9);
  EXPECT_EQ(Bytes(buf + 6, buf + 9), (Bytes{0x5C, 0x5C, 0x5C}));
}

TEST(PutEndMarker, SumsTheRangeModulo65536) {
  std::vector<unsigned char> range(300, 0xFF);  // 76500 = 0x12AD4
  unsigned char buf[6];
  EXPECT_EQ(put_end_marker(buf, range.data(), 300), 6);
  // 300 * 0xFF is 76500; modulo 65536 this leaves 0x2AD4, stored low byte first as D4 2A behind
  // the 55 AA AA 55 marker.
  EXPECT_EQ(Bytes(buf, buf + 6), (Bytes{0x55, 0xAA, 0xAA, 0x55, 0xD4, 0x2A}));
  // A zero or negative length sums nothing, so the stored sum is 00 00.
  for (int length : {0, -5}) {
    put_end_marker(buf, range.data(), length);
    EXPECT_EQ(Bytes(buf, buf + 6), (Bytes{0x55, 0xAA, 0xAA, 0x55, 0x00, 0x00}));
  }
}

TEST(AppendCrc16, StoresHighByteFirstBehindTheRange) {
  unsigned char buf[11] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // The CRC is written behind the nine data bytes, high byte first, at buf[9] and buf[10].
  EXPECT_EQ(append_crc16(buf, 9), 0x29B1);
  EXPECT_EQ(buf[9], 0x29);
  EXPECT_EQ(buf[10], 0xB1);
}

TEST(AppendCrc16, EmptyAndNegativeRanges) {
  unsigned char buf[2] = {1, 2};
  // An empty range leaves the CRC at its starting value 0xFFFF, and it is still stored at the
  // start of the buffer.
  EXPECT_EQ(append_crc16(buf, 0), 0xFFFF);
  EXPECT_EQ(Bytes(buf, buf + 2), (Bytes{0xFF, 0xFF}));
  buf[0] = buf[1] = 0;
  EXPECT_EQ(append_crc16(buf, -3), 0xFFFF);
  EXPECT_EQ(Bytes(buf, buf + 2), (Bytes{0xFF, 0xFF}));
}

TEST(WordStores, BigLittleAndSwap) {
  unsigned char buf[11];
  std::memset(buf, 0x5C, sizeof buf);
  // Each store returns the pointer just past its bytes, so the calls can be chained.
  EXPECT_EQ(put_u32_be(buf, 0x11223344), buf + 4);
  EXPECT_EQ(put_u32_le(buf + 4, 0x11223344), buf + 8);
  EXPECT_EQ(put_u16_le(buf + 8, 0x11223344), buf + 10);  // the low 16 bits only
  EXPECT_EQ(Bytes(buf, buf + 11),
            (Bytes{0x11, 0x22, 0x33, 0x44, 0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x5C}));
  EXPECT_EQ(swap_u32(0x11223344u), 0x44332211u);
}

TEST(StripLine, RemovesBlanksAndComments) {
  struct Case {
    const char* line;
    const char* stripped;
  } cases[] = {
      {"  \t # comment here\r\n", ""}, {"0a 0b\t0c\r\n", "0a0b0c"}, {"12#34", "12"}, {"", ""},
      {"  mem_a: \n", "mem_a:"},
  };
  for (const Case& c : cases) {
    char line[64];
    std::strcpy(line, c.line);
    // strip_line returns the first character of the stripped text, which is 0 when nothing is
    // left. It drops blanks, tabs and CR LF, and everything from '#' on.
    EXPECT_EQ(strip_line(line), c.stripped[0]) << c.line;
    EXPECT_STREQ(line, c.stripped);
  }
}

TEST(HexDigits, ValuesAndNonDigits) {
  const char* digits = "0123456789abcdefABCDEF";
  const int values[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                        11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
  for (int i = 0; digits[i]; ++i) EXPECT_EQ(hex_digit(digits[i]), values[i]) << digits[i];
  // Any non-digit, including the terminating '\0', gives 0.
  for (char c : {'g', 'G', 'x', ' ', '\n', '\0', '@', '`'}) EXPECT_EQ(hex_digit(c), 0) << int(c);
  // hex_byte reads two characters, high nibble first. In "G1" the G counts as 0, so the result is
  // 0x01; in "a" and "a\n" the second character counts as 0, so the result is 0xA0.
  EXPECT_EQ(hex_byte("G1"), 0x01);
  EXPECT_EQ(hex_byte("7f"), 0x7F);
  EXPECT_EQ(hex_byte("a"), 0xA0);
  EXPECT_EQ(hex_byte("a\n"), 0xA0);
}

TEST(HexDigits, EveryByteAgreesWithTheDigitRanges) {
  for (int b = 0; b < 256; ++b) {
    int expected = platform::kNoDigit;
    if (b >= '0' && b <= '9') expected = b - '0';
    if (b >= 'a' && b <= 'f') expected = b - 'a' + 10;
    if (b >= 'A' && b <= 'F') expected = b - 'A' + 10;
    // Byte values above 127 go through a plain char, so the table must also answer for negative
    // chars.
    const char c = static_cast<char>(b);
    EXPECT_EQ(platform::DigitValueOf(c), expected) << b;
    // hex_digit agrees with DigitValueOf, except that it folds kNoDigit to 0.
    EXPECT_EQ(hex_digit(c), expected == platform::kNoDigit ? 0 : expected) << b;
  }
  EXPECT_STREQ(platform::kDigitCharacters, "0123456789abcdef");
}

}  // namespace
