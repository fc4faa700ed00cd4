/*
 * Checks scan_hex against sscanf as the reference reading: each text is read both ways, and the
 * success flag, the value and the count of characters consumed must agree. TextsOver enumerates
 * every short text over an alphabet of awkward characters. LibraryScan and OwnScan reduce each
 * reading to a Scan, and ExpectSameScan compares the two. A listing test chains two scan_hex calls
 * through the advanced pointer the way "%x %08x" does, and parse_hex is held to parse_unsigned
 * with base 16.
 */
#include "scan_hex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "romsmith_number_text.h"

namespace {

// Every text of up to max_length characters over the alphabet.
std::vector<std::string> TextsOver(const std::string& alphabet, int max_length) {
  // Breadth first: each pass appends one character to every text of the previous length, which
  // sits in texts[from, to). Over 15 characters up to length 4 that gives 1 + 15 + 225 + 3375 +
  // 50625 = 54241 texts.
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
  // Characters consumed; zero when the reading failed.
  int used;
};

// Width 3 gives the format "%3x%n" and width 0 gives plain "%x%n". used starts at -1, so used >= 0
// proves that %n was reached after the conversion.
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
  // scan_hex advances p past what it read, so the pointer difference is the count sscanf reports
  // through %n.
  const bool ok = scan_hex(p, width, value);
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
  // Fifteen characters are tried with widths 0, 1, 2, 3 and 8; the second loop reaches length 6
  // over a smaller alphabet, at width 0 only.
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
    // The && lets the word be read only when the address was, and from where p stopped after it,
    // just as sscanf stops at the first field that fails.
    const bool both = scan_hex(p, 0, address) && scan_hex(p, 8, word);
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
    EXPECT_EQ(parse_hex(text.c_str()), parse_unsigned(text.c_str(), 16)) << text;
  const char* texts[] = {"01020304\r\n", "0a0b0c0d\n", "deadbeef", "123456789\n", "0x12345678\n",
                         "0xg",          "ffffffffff", "7f\r\n",   " 12\n",       "\xff"};
  for (const char* text : texts) EXPECT_EQ(parse_hex(text), parse_unsigned(text, 16)) << text;
}

}  // namespace
