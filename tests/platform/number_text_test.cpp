#include "number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace platform;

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
        ASSERT_EQ(LeadingMarked(HexDigitBytes(word)), hexRun)
            << filler << " " << place << " " << code;
        ASSERT_EQ(LeadingMarked(DecimalDigitBytes(word)), decimalRun)
            << filler << " " << place << " " << code;
      }
    }
  }
  // Every run length at every start, with the characters behind the run
  // left out of the value.
  const char hexDigits[] = "90a1B2c3D4e5F678";
  const char decimalDigits[] = "9081726354637281";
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
  EXPECT_EQ(DecimalValueOfFirst(LoadEight("99999999"), 8), 99999999u);
  EXPECT_EQ(DecimalValueOfFirst(LoadEight("12345678"), 8), 12345678u);
  EXPECT_EQ(HexValueOfFirst(LoadEight("fFfFfFfF"), 8), 0xFFFFFFFFu);
}

// Every text of up to max_length characters over the alphabet.
std::vector<std::string> TextsOver(const std::string& alphabet, int max_length) {
  std::vector<std::string> texts = {""};
  size_t from = 0;
  for (int length = 1; length <= max_length; ++length) {
    const size_t to = texts.size();
    for (size_t i = from; i < to; ++i)
      for (char c : alphabet) texts.push_back(texts[i] + c);
    from = to;
  }
  return texts;
}

// The library's own reading: the conversion, its value and how far it read.
struct Scan {
  bool ok;
  unsigned value;
  int used;
};

Scan LibraryScan(const std::string& text, int width) {
  char format[16];
  if (width > 0)
    std::snprintf(format, sizeof format, "%%%dx%%n", width);
  else
    std::snprintf(format, sizeof format, "%%x%%n");
  unsigned value = 0;
  int used = -1;
  const bool ok = std::sscanf(text.c_str(), format, &value, &used) == 1 && used >= 0;
  return {ok, ok ? value : 0, ok ? used : 0};
}

Scan OwnScan(const std::string& text, int width) {
  const char* p = text.c_str();
  uint32_t value = 0;
  const bool ok = ScanHex(p, width, value);
  return {ok, ok ? value : 0, ok ? static_cast<int>(p - text.c_str()) : 0};
}

void ExpectSameScan(const std::string& text, int width) {
  const Scan library = LibraryScan(text, width);
  const Scan own = OwnScan(text, width);
  EXPECT_EQ(own.ok, library.ok) << "\"" << text << "\" width " << width;
  EXPECT_EQ(own.value, library.value) << "\"" << text << "\" width " << width;
  EXPECT_EQ(own.used, library.used) << "\"" << text << "\" width " << width;
}

// Signs, 0x prefixes, white space of every kind, digits of both cases,
// characters that end a number (g, :, a high byte) and the width limits.
TEST(ScanHex, ReadsAsScanfDoesOnEveryShortText) {
  const std::string alphabet = " \t\r\n+-0x1fFXg:\x80";
  for (const std::string& text : TextsOver(alphabet, 4)) {
    for (int width : {0, 1, 2, 3, 8}) ExpectSameScan(text, width);
  }
  for (const std::string& text : TextsOver(" -0x1Fg", 6)) ExpectSameScan(text, 0);
}

TEST(ScanHex, LongNumbersAndWidths) {
  const char* texts[] = {
      "12345678",
      "123456789",
      "ffffffff",
      "100000000",
      "fedcba9876543210",
      "10000000000000000",
      "ffffffffffffffffffff",
      "-1",
      "-ffffffff",
      "-100000000",
      "-10000000000000000",
      "+ffffffff0",
      "0x123456789",
      "-0x12345678",
      "000000000000000000000001",
      "   \v\f10001 deadbeef",
      "10001\tcafebabe   mov",
      "1003f 0xabcdef12",
      "1003f -1234567",
      "0X0x5",
      "00x5",
      "12345678901",
  };
  for (const char* text : texts)
    for (int width : {0, 8}) ExpectSameScan(text, width);
}

// The listing reads "%x %08x": the second field starts where the first
// stopped.
TEST(ScanHex, TwoFieldsOfAListingLine) {
  struct Case {
    const char* line;
    bool both;
    uint32_t address;
    uint32_t word;
  } cases[] = {
      {"10001 aaaaaaaa   alu r1, r2\n", true, 0x10001, 0xaaaaaaaa},
      {"1003f eeeeeeeeabc\n", true, 0x1003f, 0xeeeeeeee},
      {"20001\n", false, 0, 0},
      {"0x20001 0x1234\n", true, 0x20001, 0x1234},
      {"1000000010001 12345678\n", true, 0x10001, 0x12345678},
      {"ghij 12345678\n", false, 0, 0},
  };
  for (const Case& c : cases) {
    const char* p = c.line;
    uint32_t address = 0;
    uint32_t word = 0;
    const bool both = ScanHex(p, 0, address) && ScanHex(p, 8, word);
    unsigned a = 0;
    unsigned w = 0;
    EXPECT_EQ(both, std::sscanf(c.line, "%x %08x", &a, &w) == 2) << c.line;
    EXPECT_EQ(both, c.both) << c.line;
    if (both) {
      EXPECT_EQ(address, c.address) << c.line;
      EXPECT_EQ(word, c.word) << c.line;
    }
  }
}

TEST(ParseHex, EqualsTheWholeConversion) {
  for (const std::string& text : TextsOver(" +-0x1fFXg\n\r", 5))
    EXPECT_EQ(ParseHex(text.c_str()), ParseUnsigned(text.c_str(), 16)) << text;
  const char* texts[] = {"01020304\r\n", "0a0b0c0d\n", "deadbeef", "123456789\n", "0x12345678\n",
                         "0xg",          "ffffffffff", "7f\r\n",   " 12\n",       "\xff"};
  for (const char* text : texts) EXPECT_EQ(ParseHex(text), ParseUnsigned(text, 16)) << text;
}

TEST(ParseUnsigned, StandardConversionOf32Bits) {
  const struct {
    const char* text;
    int base;
    uint32_t value;
  } cases[] = {
      {"12", 10, 12},
      {"  +12ab", 10, 12},
      {"-1", 10, 0xFFFFFFFFu},
      {"-5", 10, 0xFFFFFFFBu},
      {"4294967295", 10, 0xFFFFFFFFu},
      {"4294967296", 10, 0xFFFFFFFFu},
      {"-4294967296", 10, 0xFFFFFFFFu},
      {"123456789012345678901234567890", 10, 0xFFFFFFFFu},
      {"abc", 10, 0},
      {"", 10, 0},
      {"0x1f", 16, 0x1F},
      {"0X1F\n", 16, 0x1F},
      {"0x", 16, 0},
      {"0xg", 16, 0},
      {"\t 7fz", 16, 0x7F},
      {"deadbeef", 16, 0xDEADBEEFu},
      {"1deadbeef", 16, 0xFFFFFFFFu},
      {"-0x10", 16, 0xFFFFFFF0u},
      {"0x10", 10, 0},
      {"9a", 10, 9},
      {"Ff\xc6", 16, 0xFF},
      {"\xb1", 16, 0},
      {"\v\f\r\n 42", 10, 42},
      {"+-5", 10, 0},
      {"- 5", 10, 0},
      {"-0", 10, 0},
      {"-4294967295", 10, 1},
      {"0004294967295", 10, 0xFFFFFFFFu},
      {"+0x1f", 16, 0x1F},
      {"0x0x5", 16, 0},
      {"00x5", 16, 0},
      {"0xffffffff", 16, 0xFFFFFFFFu},
      {"0x100000000", 16, 0xFFFFFFFFu},
      {"-0x100000000", 16, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseUnsigned(c.text, c.base), c.value) << c.text;
}

// The address behind "0x" of a list line: the digits up to the first other
// character, modulo 2^32, without blanks, signs or a prefix.
TEST(HexDigitRun, DigitsUpToTheFirstOtherCharacter) {
  const struct {
    const char* text;
    uint32_t value;
  } cases[] = {
      {"7ffe 000012 mov", 0x7FFE},
      {"1F\r\n", 0x1F},
      {"", 0},
      {" 12", 0},
      {"-1", 0},
      {"0x12", 0},
      {"g1", 0},
      {"123456789", 0x23456789},
      {"ffffffff", 0xFFFFFFFFu},
      {"aBcD\xff", 0xABCD},
  };
  for (const auto& c : cases) EXPECT_EQ(HexDigitRun(c.text), c.value) << c.text;
}

// The digit count behind what the standard conversion passes over: it
// tells an address of more than eight digits from one that fits.
TEST(HexDigitCount, DigitsBehindBlanksSignAndPrefix) {
  const struct {
    const char* text;
    int count;
  } cases[] = {
      {"10001 00000001 nop", 5},
      {" \t+0x123456789 x", 9},
      {"-ffffffff", 8},
      {"0x", 1},  // no digit behind the x: the 0 is the number
      {"0xg1", 1},
      {"0X1f", 2},
      {"+-1", 0},
      {"", 0},
      {"\n\v\f\r7", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(HexDigitCount(c.text), c.count) << c.text;
}

// A ucode record's word: 32 digits read eight at a time, or the leading
// binary digits of a shorter or broken record, one at a time.
TEST(BinaryDigitRun, LeadingBinaryDigitsOfAtMost32) {
  const std::string ones(32, '1');
  const std::string word = "10000000000000000000000000000011";
  const struct {
    std::string text;
    size_t size;
    uint32_t value;
  } cases[] = {
      {word + "\r\n", 34, 0x80000003u},
      {word + "\r", 33, 0x80000003u},
      {ones + "1", 33, 0xFFFFFFFFu},  // a 33rd digit is not read
      {word.substr(0, 31) + "2", 32, 0x40000001u},
      {"1012" + word.substr(4), 32, 5},
      {"11", 2, 3},
      {word, 3, 4},  // no further than size
      {"", 0, 0},
      {"x1", 2, 0},
      {std::string("01\0", 3) + ones, 35, 1},
  };
  for (const auto& c : cases) {
    std::string padded = c.text + std::string(16, '\0');
    EXPECT_EQ(BinaryDigitRun(padded.c_str(), c.size), c.value) << c.text;
  }
}

}  // namespace
