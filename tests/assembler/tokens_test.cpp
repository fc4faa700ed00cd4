/*
 * Tests the assembler's scanner and token classes: number literals with their kinds, values,
 * texts, lengths and error numbers, the lower-casing keyword lookup against KeywordTable, the
 * token constructors and base-class assignment, and the character tables. Scan tests open a source
 * through the ScanTest fixture. Each Next then reads one token and returns its trace text, which
 * for a failed token ends in its error numbers, while the fixture's token keeps the fields
 * checked. A line end comes as two tokens, and a source that ends without one still gets both
 * before the end of file.
 */
#include "tokens.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "scan_trace.h"

namespace {

// A leading 0x or 0X makes a literal hexadecimal. Without it, any letter a to f makes the whole
// run hexadecimal, so 12ab is 0x12AB and 1e3 is 0x1E3, while a run of decimal digits alone is
// decimal. Accepted values are 0 to 0x0FFFFFFF, or 0x80000000 to 0xFFFFFFFF read as a signed
// 32-bit pattern, so 0x7fffffff fails with E6 while 4294967295 gives -1. A minus sign allows
// values down to -2147483648.
TEST_F(ScanTest, NumberLiterals) {
  struct Case {
    const char* source;
    int kind;
    int value;  // checked for valid literals only
    const char* text;
    int length;
    const char* errors;  // the errors of the literal's own scan
    const char* next;    // the token behind it
  };
  // A character that can't follow a number ends the literal with E4, and its text holds only what
  // was read before that character, which then starts the next token: 12g gives 12, then the word
  // g. A blank, line end, slash, colon or comma may follow a literal, but a plus, star, underscore
  // or dot may not. After a minus, the x of 0x is such a character, so -0x10 stops at -0.
  const Case cases[] = {
      {"0x1F", tkNumber, 31, "0x1F", 4, "", "eol"},
      {"0X1f", tkNumber, 31, "0X1f", 4, "", "eol"},
      {"0", tkNumber, 0, "0", 1, "", "eol"},
      {"0 ", tkNumber, 0, "0", 1, "", "eol"},
      {"0/", tkNumber, 0, "0", 1, "", "eol"},
      {"007", tkNumber, 7, "007", 3, "", "eol"},
      {"-5", tkNumber, -5, "-5", 2, "", "eol"},
      {"12ab", tkNumber, 0x12AB, "12ab", 4, "", "eol"},
      {"0ff", tkNumber, 255, "0ff", 3, "", "eol"},
      {"1e3", tkNumber, 0x1E3, "1e3", 3, "", "eol"},
      {"-1a", tkNumber, -26, "-1a", 3, "", "eol"},
      {"-a", tkNumber, -10, "-a", 2, "", "eol"},
      {"268435455", tkNumber, 268435455, "268435455", 9, "", "eol"},
      {"0x0FFFFFFF", tkNumber, 0x0FFFFFFF, "0x0FFFFFFF", 10, "", "eol"},
      {"268435456", tkError, 0, "268435456", 9, " E6", "eol"},
      {"0x10000000", tkError, 0, "0x10000000", 10, " E6", "eol"},
      {"0x7fffffff", tkError, 0, "0x7fffffff", 10, " E6", "eol"},
      {"0x80000000", tkNumber, INT_MIN, "0x80000000", 10, "", "eol"},
      {"0xFFFFFFFF", tkNumber, -1, "0xFFFFFFFF", 10, "", "eol"},
      {"0xfffffff0", tkNumber, -16, "0xfffffff0", 10, "", "eol"},
      {"4294967295", tkNumber, -1, "4294967295", 10, "", "eol"},
      {"-2147483648", tkNumber, INT_MIN, "-2147483648", 11, "", "eol"},
      {"0x100000000", tkError, 0, "0x100000000", 11, " E6", "eol"},
      {"000000000000000000001", tkNumber, 1, "000000000000000000001", 21, "", "eol"},
      {"0x000000000000000000001", tkNumber, 1, "0x000000000000000000001", 23, "", "eol"},
      {"00000000000000000001a", tkNumber, 0x1A, "00000000000000000001a", 21, "", "eol"},
      {"-0x10", tkError, 0, "-0", 2, " E4", "x10"},
      {"12g", tkError, 0, "12", 2, " E4", "g"},
      {"1+2", tkError, 0, "1", 1, " E4", "6:+"},
      {"12:", tkNumber, 12, "12", 2, "", "10::"},
      {"5*", tkError, 0, "5", 1, " E4", "err:* E1"},
      {"5_", tkError, 0, "5", 1, " E4", "err:_ E1"},
      {"7.", tkError, 0, "7", 1, " E4", "err:. E1"},
      {"-", tkError, 0, "-", 1, " E4", "eol"},
      {"- 5", tkError, 0, "-", 1, " E4", "#5"},
      {"-x", tkError, 0, "-", 1, " E4", "x"},
      {"0x", tkError, 0, "0x", 2, " E4", "eol"},
      {"0x ", tkError, 0, "0x", 2, " E4", "eol"},
      {"0xg", tkError, 0, "0x", 2, " E4", "g"},
      {"0x,", tkError, 0, "0x", 2, " E4", "9:,"},
      // Up to eight digits are read at once, longer runs digit by digit:
      // the same values, errors and tokens behind on either side of eight.
      {"12345678", tkNumber, 12345678, "12345678", 8, "", "eol"},
      {"99999999", tkNumber, 99999999, "99999999", 8, "", "eol"},
      {"-12345678", tkNumber, -12345678, "-12345678", 9, "", "eol"},
      {"123456789", tkNumber, 123456789, "123456789", 9, "", "eol"},
      {"1234567a", tkError, 0, "1234567a", 8, " E6", "eol"},
      {"0234567a", tkNumber, 0x0234567A, "0234567a", 8, "", "eol"},
      {"123456789a", tkError, 0, "123456789a", 10, " E6", "eol"},
      {"0x0000000a", tkNumber, 10, "0x0000000a", 10, "", "eol"},
      {"0X0fFfFfFf", tkNumber, 0x0FFFFFFF, "0X0fFfFfFf", 10, "", "eol"},
      {"0xABCDEF01", tkNumber, static_cast<int>(0xABCDEF01u), "0xABCDEF01", 10, "", "eol"},
      {"0x12345678", tkError, 0, "0x12345678", 10, " E6", "eol"},
      {"0x123456789", tkError, 0, "0x123456789", 11, " E6", "eol"},
      {"0x1234567,", tkNumber, 0x1234567, "0x1234567", 9, "", "9:,"},
      {"12345678:", tkNumber, 12345678, "12345678", 8, "", "10::"},
      {"12345678g", tkError, 0, "12345678", 8, " E4", "g"},
      {"1234567\x80", tkError, 0, "1234567", 7, " E4", "err:\x80 E1"},
  };
  for (const Case& c : cases) {
    Open(c.source);
    const std::string scanned = Next();
    EXPECT_EQ(token->kind, c.kind) << c.source;
    if (c.kind == tkNumber) {
      EXPECT_EQ(token->value, c.value) << c.source;
    }
    EXPECT_STREQ(token->chText, c.text) << c.source;
    EXPECT_EQ(token->length, c.length) << c.source;
    // The error numbers are whatever follows the first blank of the trace, so err:12 E4 gives "
    // E4", and a trace with no blank, such as #5, gives the empty string.
    EXPECT_EQ(
        scanned.substr(scanned.find(' ') == std::string::npos ? scanned.size() : scanned.find(' ')),
        c.errors)
        << c.source;
    EXPECT_EQ(Next(), c.next) << c.source;
  }
}

// Every digit counts towards the value, whatever the length of the
// literal, and a value beyond 32 bits is out of range: the lengths on
// either side of the eight digits read at once, of the 20 digits of a
// 64-bit value, both signs and the edges of the accepted range.
TEST_F(ScanTest, LiteralsAreValuedFromAllTheirDigits) {
  // No accepted literal has a value beyond 32 bits, so INT64_MAX can only mark the cases that must
  // fail.
  constexpr int64_t kOutOfRange = INT64_MAX;
  struct Case {
    const char* source;
    int64_t value;  // kOutOfRange for error 6
  };
  // Leading zeros may come in any number, as the 48-digit form of 4294967295 shows. A value past
  // 32 bits still fails where a 64-bit total would wrap back into range.
  const Case cases[] = {
      {"0x0FFFFFFF", 0x0FFFFFFF},
      {"0x10000000", kOutOfRange},
      {"0xFFFFFFFF", -1},
      {"0x100000000", kOutOfRange},
      {"0x1FFFFFFFF", kOutOfRange},
      {"0x0000000FFFFFFFF", -1},   // 16 digits
      {"0x00000000FFFFFFFF", -1},  // 17 digits
      {"0x0000000000000001FFFFFFFF", kOutOfRange},
      {"0x10000000000000000", kOutOfRange},  // 17 digits, 2^64
      {"4294967295", -1},
      {"4294967296", kOutOfRange},
      {"268435455", 268435455},
      {"268435456", kOutOfRange},
      {"2147483648", INT32_MIN},
      {"-2147483648", INT32_MIN},
      {"-2147483649", kOutOfRange},
      {"-4294967295", kOutOfRange},
      {"-4294967296", kOutOfRange},
      {"-00000000000000000001", -1},   // 20 digits and a sign
      {"-000000000000000000001", -1},  // 21 digits and a sign
      {"-ffffffff", kOutOfRange},      // eight digits, below -2^31
      {"-80000000", -80000000},
      {"-7fffffff", -2147483647},
      {"-8000000a", kOutOfRange},
      {"-0000000002147483648", INT32_MIN},
      {"12345678", 12345678},     // 8 digits
      {"123456789", 123456789},   // 9
      {"0123456789", 123456789},  // 10
      {"0268435455", 268435455},
      {"1000000000", kOutOfRange},
      {"1000000000a", kOutOfRange},  // hexadecimal from its first digit
      {"000000000a", 10},
      {"0000000000000123", 123},               // 16
      {"00000000000000123", 123},              // 17
      {"18446744073709551615", kOutOfRange},   // 20 digits, 2^64 - 1
      {"18446744073709551616", kOutOfRange},   // 2^64, which wraps to 0 in 64 bits
      {"100000000000000000000", kOutOfRange},  // 21 digits
      {"00000000000000000000", 0},             // 20 zeros
      {"000000000000000000000000000000000000004294967295", -1},
      {"0000000000000000000000000000000000000004294967296", kOutOfRange},
  };
  for (const Case& c : cases) {
    Open(c.source);
    const std::string scanned = Next();
    // The failed trace names the whole source, so every digit is consumed before the range is
    // checked, and E6 is the only error.
    if (c.value == kOutOfRange) {
      EXPECT_EQ(scanned, std::string("err:") + c.source + " E6") << c.source;
    } else {
      EXPECT_EQ(token->kind, tkNumber) << c.source;
      EXPECT_EQ(token->value, c.value) << c.source;
      EXPECT_STREQ(token->chText, c.source);
    }
    EXPECT_EQ(token->length, static_cast<int>(std::strlen(c.source))) << c.source;
    EXPECT_EQ(Next(), "eol") << c.source;
  }
}

TEST_F(ScanTest, SpacedPlusGivesThreeTokens) {
  // Without blanks, the plus stops the first literal with E4 and is then read as a token of its
  // own.
  EXPECT_EQ(All("1 + 2"), "#1 6:+ #2 eol eol eof");
  EXPECT_EQ(All("1+2"), "err:1 E4 6:+ #2 eol eol eof");
}

TEST_F(ScanTest, FailedNumberKeepsTheValueOfTheLastValidOne) {
  // Neither a malformed literal (12g) nor an out-of-range one (0x10000000) changes value, which
  // still reads 7.
  Open("7 12g 0x10000000");
  EXPECT_EQ(Next(), "#7");
  EXPECT_EQ(Next(), "err:12 E4");
  EXPECT_EQ(token->value, 7);
  EXPECT_EQ(Next(), "g");
  EXPECT_EQ(Next(), "err:0x10000000 E6");
  EXPECT_EQ(token->value, 7);
}

TEST_F(ScanTest, LoneZeroAtTheEndOfALineKeepsItsLineEnds) {
  // A line end right after a lone 0 must still give both of its line-end tokens, as the one after
  // 1 does.
  EXPECT_EQ(All("0\n1"), "#0 eol eol #1 eol eol eof");
}

TEST_F(ScanTest, WordTexts) {
  Open("Include MiXeD");
  // Words are lower-cased before lookup, so Include becomes the include keyword, with a length of
  // 7 counting every character.
  EXPECT_EQ(Next(), "29:include");
  EXPECT_EQ(token->length, 7);
  EXPECT_EQ(Next(), "mixed");
  EXPECT_EQ(token->kind, tkWord);
}

// CWordToken and CSpecialToken start as tkNone, like the base. The other types set their own kind,
// and a fresh number token has zero value and length and an empty text.
TEST(Tokens, ConstructorsSetTheirKinds) {
  EXPECT_EQ(CToken().kind, tkNone);
  EXPECT_EQ(CWordToken().kind, tkNone);
  EXPECT_EQ(CNumberToken().kind, tkNumber);
  EXPECT_EQ(CEOLToken().kind, tkEndOfLine);
  EXPECT_EQ(CSpecialToken().kind, tkNone);
  EXPECT_EQ(CEOFToken().kind, tkEndOfFile);
  EXPECT_EQ(CErrorToken().kind, tkError);
  EXPECT_EQ(CPlusToken().kind, tkPlus);
  EXPECT_EQ(COrToken().kind, tkOr);
  const CNumberToken number;
  EXPECT_EQ(number.value, 0);
  EXPECT_EQ(number.length, 0);
  EXPECT_FALSE(number.singleChar);
  EXPECT_STREQ(number.chText, "");
}

TEST(Tokens, AssignmentCopiesTheFieldsAndKeepsTheClass) {
  CWordToken word;
  word.kind = tkOrg;
  word.value = -3;
  std::strcpy(word.chText, "org");
  word.chText[255] = 'z';  // all 256 characters are copied
  word.length = 3;
  word.singleChar = true;

  CNumberToken target;
  CToken& asBase = target;
  // Assigning through a CToken reference copies every field, the whole of chText past its
  // terminator included, but the object's class stays CNumberToken.
  asBase = word;
  EXPECT_EQ(target.kind, tkOrg);
  EXPECT_EQ(target.value, -3);
  EXPECT_STREQ(target.chText, "org");
  EXPECT_EQ(target.chText[255], 'z');
  EXPECT_EQ(target.length, 3);
  EXPECT_TRUE(target.singleChar);
  EXPECT_EQ(typeid(asBase), typeid(CNumberToken));
}

class KeywordScan : public ScanTest {
 protected:
  // The kind of the first word of each line, as the scanner reads it: a
  // word is lower-cased before it is looked up.
  std::vector<int> Kinds(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\n";
    Open(bytes);
    std::vector<int> kinds;
    for (;;) {
      // The do loop skips line-end tokens before a line's first token. The inner while then reads
      // up to that line's first line end, leaving the second for the next pass.
      do token = scanner->GetToken();
      while (token->kind == tkEndOfLine);  // a line end comes as two tokens
      if (token->kind == tkEndOfFile) return kinds;
      kinds.push_back(token->kind);
      while (token->kind != tkEndOfLine) token = scanner->GetToken();
    }
  }
};

// const and width share one kind. The near misses org_, orgx and or show that a word matches only
// an entry of exactly its length.
TEST_F(KeywordScan, LookupIsExactAndBounded) {
  const struct {
    const char* text;
    int kind;
  } cases[] = {{"org", tkOrg}, {"const", tkWidth}, {"width", tkWidth},   {"orgx", tkWord},
               {"or", tkWord}, {"ORG", tkOrg},     {"ifndef", tkIfndef}, {"org_", tkWord}};
  std::vector<std::string> lines;
  std::vector<int> expected;
  for (const auto& c : cases) {
    lines.push_back(c.text);
    expected.push_back(c.kind);
  }
  // Every keyword of the table, whatever its length and first character.
  for (const KeywordEntry& entry : KeywordTable) {
    lines.push_back(entry.text);
    expected.push_back(entry.kind);
  }
  EXPECT_EQ(Kinds(lines), expected);
}

// The lookup against a search of KeywordTable in table order: every keyword,
// its prefixes, its extensions and every one-character change of it, each
// behind a longer word and with other characters behind it on its line,
// which the lookup must not read as part of the text.
TEST_F(KeywordScan, LookupEqualsASearchOfTheTable) {
  // The reference lookup lower-cases ASCII letters, takes the first equal entry in table order,
  // and gives tkWord when no entry matches.
  auto searched = [](std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const KeywordEntry& entry : KeywordTable)
      if (text == entry.text) return entry.kind;
    return static_cast<int>(tkWord);
  };
  std::vector<std::string> texts;
  // The first character is replaced only by letters, since a text that starts with a digit scans
  // as a number.
  for (const KeywordEntry& entry : KeywordTable) {
    const std::string keyword = entry.text;
    for (size_t n = 1; n <= keyword.size(); ++n) texts.push_back(keyword.substr(0, n));
    for (const char* tail : {"s", "_1", "fx", "00000000"}) texts.push_back(keyword + tail);
    for (size_t i = 1; i < keyword.size(); ++i)
      for (const char c : {'a', 'z', '_', '0', 'F'}) {
        std::string changed = keyword;
        changed[i] = c;
        texts.push_back(changed);
      }
    for (const char c : {'a', 'z', 'F'}) texts.push_back(c + keyword.substr(1));
  }
  std::vector<std::string> lines;
  std::vector<int> expected;
  for (const std::string& text : texts) {
    // The longer word read just before each text must leave no characters behind that make a
    // shorter text match. The endings after a blank or slash must not be taken into the text.
    for (const char* behind : {"", " x", " e", "/x"}) {
      lines.push_back("longerwordthanany");
      expected.push_back(tkWord);
      lines.push_back(text + behind);
      expected.push_back(searched(text));
    }
  }
  const std::vector<int> kinds = Kinds(lines);
  ASSERT_EQ(kinds.size(), expected.size());
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(kinds[i], expected[i]) << lines[i];
}

TEST(CharacterTables, ClassesAndHexValues) {
  // Written whole by every fill, whatever the tables held before.
  std::memset(CharClass, 0x55, sizeof CharClass);
  std::memset(HexDigitValue, 0x55, sizeof HexDigitValue);
  FillCharacterTables();
  const struct {
    char c;
    int cls;
  } cases[] = {
      {'g', ccLetter},
      {'Z', ccLetter},
      {'a', ccHexLetter},
      {'F', ccHexLetter},
      {'0', ccDigit},
      {'9', ccDigit},
      {'"', ccSpecial},
      {'!', ccSpecial},
      {'#', ccOther},
      {'/', ccSlash},
      {'\t', ccBlank},
      {' ', ccBlank},
      {'\0', ccEndOfLine},
      {'\n', ccEndOfLine},
      {'\r', ccEndOfLine},
      {0x7F, ccEndOfFile},
      {'*', ccStar},
      {'+', ccPlus},
      {'-', ccMinus},
      {'_', ccUnderscore},
      {'|', ccBar},
      {'.', ccOther},
      {0x01, ccOther},
      {0x0B, ccOther},
      {static_cast<char>(0x80), ccOther},
      {static_cast<char>(0xFF), ccOther},
  };
  for (const auto& c : cases) {
    // ClassOf is also checked at 0x80 and 0xFF, which it reports as ccOther, while CharClass is
    // indexed only below 0x80.
    EXPECT_EQ(ClassOf(c.c), c.cls) << static_cast<int>(c.c);
    const auto code = static_cast<unsigned char>(c.c);
    if (code < 0x80) {
      EXPECT_EQ(CharClass[code], c.cls) << static_cast<int>(code);
    }
  }
  for (int code = 0; code < 128; ++code) {
    const bool hex = (code >= 'a' && code <= 'f') || (code >= 'A' && code <= 'F');
    // Only the letters a to f, in either case, get a value; every other code, decimal digits
    // included, holds 0. Setting bit 0x20 lower-cases the letter, so 'C' (0x43) becomes 'c' (0x63)
    // and maps to 2 + 10 = 12.
    EXPECT_EQ(HexDigitValue[code], hex ? (code | 0x20) - 'a' + 10 : 0) << code;
  }
}

}  // namespace
