#include "ucforge_number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string Hex(uint32_t value, int digits) {
  char text[16];
  return std::string(text, PutHex(text, value, digits));
}

std::string Decimal(int32_t value, int digits) {
  char text[16];
  return std::string(text, PutDecimal(text, value, digits));
}

std::string PrintfHex(uint32_t value, int digits) {
  char text[32];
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
    for (int digits : {1, 4, 6, 8}) {
      const uint32_t bits = static_cast<uint32_t>(value);
      EXPECT_EQ(Hex(bits, digits), PrintfHex(bits, digits)) << value << " " << digits;
      EXPECT_EQ(Decimal(static_cast<int32_t>(bits), digits),
                PrintfDecimal(static_cast<int32_t>(bits), digits))
          << value << " " << digits;
    }
  }
  // A pseudo-random walk over the rest of the range.
  uint32_t x = 12345;
  for (int i = 0; i < 100000; ++i) {
    x = x * 1103515245u + 12345u;
    ASSERT_EQ(Hex(x, 8), PrintfHex(x, 8)) << x;
    ASSERT_EQ(Decimal(static_cast<int32_t>(x), 8), PrintfDecimal(static_cast<int32_t>(x), 8)) << x;
  }
}

}  // namespace
