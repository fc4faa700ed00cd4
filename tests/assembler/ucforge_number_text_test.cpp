/*
 * Checks the number writers PutHex and PutDecimal against snprintf with a precision, and checks
 * the helpers that read digits eight characters at a time against a scan of one character at a
 * time. Hex and Decimal hand the writers a buffer of kNumberTextRoom and take their return value
 * as the text length, so no terminator is needed. The digit test loads eight characters with
 * LoadEight, marks the digit bytes, and compares LeadingMarked and the run values with
 * DigitValueOf and the range 0 to 9.
 */
#include "ucforge_number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string Hex(uint32_t value, int digits) {
  char text[kNumberTextRoom];
  return std::string(text, PutHex(text, value, digits));
}

std::string Decimal(int32_t value, int digits) {
  char text[kNumberTextRoom];
  return std::string(text, PutDecimal(text, value, digits));
}

std::string PrintfHex(uint32_t value, int digits) {
  char text[32];
  // The precision is a minimum that pads with zeros and never cuts, so 255 with one digit gives
  // ff, and -9 with three decimal digits gives -009.
  std::snprintf(text, sizeof text, "%.*x", digits, value);
  return text;
}

std::string PrintfDecimal(int32_t value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*d", digits, value);
  return text;
}

TEST(NumberText, WritesWhatPrintfWrites) {
  const int64_t values[] = {0,     1,         9,          10,         0x7f,       255,       0xfff,
                            65536, 999999,    1000000,    0x0FFFFFFF, 0x7FFFFFFF, -1,        -9,
                            -10,   -99999999, -100000000, INT32_MIN,  0x80000000, 0xFFFFFFFF};
  for (int64_t value : values) {
    for (int digits : {1, 2, 3, 4, 6, 7, 8, 10}) {
      const uint32_t bits = static_cast<uint32_t>(value);
      EXPECT_EQ(Hex(bits, digits), PrintfHex(bits, digits)) << value << " " << digits;
      EXPECT_EQ(Decimal(static_cast<int32_t>(bits), digits),
                PrintfDecimal(static_cast<int32_t>(bits), digits))
          << value << " " << digits;
    }
  }
  // A pseudo-random walk over the rest of the range.
  uint32_t x = 12345;
  // Each step is a linear congruential update that wraps modulo 2^32. ASSERT stops the walk at the
  // first mismatch rather than reporting thousands.
  for (int i = 0; i < 100000; ++i) {
    x = x * 1103515245u + 12345u;
    ASSERT_EQ(Hex(x, 8), PrintfHex(x, 8)) << x;
    ASSERT_EQ(Decimal(static_cast<int32_t>(x), 8), PrintfDecimal(static_cast<int32_t>(x), 8)) << x;
  }
}

// The eight-at-a-time digit runs agree with the digit table: every byte
// value at every place of the eight, behind digits and letters of both
// cases, and the value of every run length.
TEST(DigitWords, RunsAndValuesAgreeWithTheDigitTable) {
  const char* const fillers[] = {"00000000", "99999999", "aaaaaaaa", "FFFFFFFF", "0aF9fA01"};
  for (const char* filler : fillers) {
    for (int place = 0; place < 8; ++place) {
      for (int code = 0; code < 256; ++code) {
        char text[8];
        std::memcpy(text, filler, 8);
        text[place] = static_cast<char>(code);
        const uint64_t word = LoadEight(text);
        int hexRun = 0;
        while (hexRun < 8 && DigitValueOf(text[hexRun]) >= 0) ++hexRun;
        int decimalRun = 0;
        while (decimalRun < 8 && text[decimalRun] >= '0' && text[decimalRun] <= '9') ++decimalRun;
        // A run counts only the leading digit bytes: with code 'g' at place 3 of 00000000, both
        // runs are 3.
        ASSERT_EQ(LeadingMarked(HexDigitBytes(word)), hexRun) << filler << " " << place << " " << code;
        ASSERT_EQ(LeadingMarked(DecimalDigitBytes(word)), decimalRun)
            << filler << " " << place << " " << code;
      }
    }
  }
  // Every run length at every start, with the characters behind the run
  // left out of the value.
  const char hexDigits[] = "90a1B2c3D4e5F678";
  const char decimalDigits[] = "9081726354637281";
  // start + 8 stays within the 16 digits, so LoadEight never reads past them, and count leaves the
  // bytes behind the run out of the value.
  for (int start = 0; start + 8 <= 16; ++start) {
    for (int count = 1; count <= 8; ++count) {
      uint32_t hex = 0;
      uint32_t decimal = 0;
      for (int i = 0; i < count; ++i) {
        hex = hex * 16 + static_cast<uint32_t>(DigitValueOf(hexDigits[start + i]));
        decimal = decimal * 10 + static_cast<uint32_t>(DigitValueOf(decimalDigits[start + i]));
      }
      EXPECT_EQ(HexValueOfFirst(LoadEight(hexDigits + start), count), hex) << start << " " << count;
      EXPECT_EQ(DecimalValueOfFirst(LoadEight(decimalDigits + start), count), decimal)
          << start << " " << count;
    }
  }
  // 99999999 and 0xFFFFFFFF are the largest eight-digit values, so the sums must fit in 32 bits.
  EXPECT_EQ(DecimalValueOfFirst(LoadEight("99999999"), 8), 99999999u);
  EXPECT_EQ(DecimalValueOfFirst(LoadEight("12345678"), 8), 12345678u);
  EXPECT_EQ(HexValueOfFirst(LoadEight("fFfFfFfF"), 8), 0xFFFFFFFFu);
}

}  // namespace
