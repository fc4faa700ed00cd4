// Digits and number texts of both programs: the one table of digit values
// and every reader and writer of numbers in text. The digit characters are
// stated once, in kDigitCharacters; the value table and the tables of digit
// pairs are made from them at compile time.
#pragma once

#include <cstdint>
#include <cstring>

namespace platform {

// The digit of each value from 0 to 15, lowercase.
inline constexpr char kDigitCharacters[] = "0123456789abcdef";

// DigitValueOf of a character that is no digit.
constexpr int kNoDigit = -1;

// The value of each byte as a hexadecimal digit, either case; kNoDigit for
// a byte that is none.
struct DigitValueTable {
  signed char of[256];
  constexpr DigitValueTable() : of() {
    for (signed char& value : of) value = kNoDigit;
    for (int digit = 0; digit < 16; ++digit) {
      const char c = kDigitCharacters[digit];
      of[static_cast<unsigned char>(c)] = static_cast<signed char>(digit);
      if (c >= 'a') of[static_cast<unsigned char>(c - 'a' + 'A')] = static_cast<signed char>(digit);
    }
  }
};
inline constexpr DigitValueTable kDigitValues;

// Value of c as a hexadecimal digit (so also as a decimal or binary one),
// or kNoDigit when c is none.
constexpr int DigitValueOf(char c) { return kDigitValues.of[static_cast<unsigned char>(c)]; }

// White space as the C library's isspace takes it in the "C" locale.
constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// --- Readers ---------------------------------------------------------------

// The standard unsigned conversion as a 32-bit C library reads it, in base
// 10 or 16: leading white space, an optional sign (a minus wraps modulo
// 2^32) and, in base 16, an optional 0x prefix; it stops at the first
// character that is no digit. No digits give 0; a value beyond 32 bits
// gives 0xFFFFFFFF.
uint32_t ParseUnsigned(const char* text, int base);

// ParseUnsigned(text, 16), with a short way for the usual text that starts
// with at most eight digits (a word line, a byte line, a value column).
uint32_t ParseHex(const char* text);

// The scanf conversion "%x" into an unsigned int, at text, which ends at
// its NUL: white space is skipped, then an optional sign, an optional 0x or
// 0X prefix behind a 0 and the hexadecimal digits, at most width characters
// of them (sign and prefix included; width 0: no limit). The digits are
// converted as strtoul does (a value beyond 64 bits gives all ones, a minus
// negates) and the result keeps its low 32 bits. On success text moves
// behind what was read and the result is true; without a digit (a 0 counts
// as one) it is false.
bool ScanHex(const char*& text, int width, uint32_t& value);

// The hexadecimal digits from text on, up to the first character that is
// none, as a 32-bit number that wraps around; no digit gives 0.
uint32_t HexDigitRun(const char* text);

// How many digits ParseUnsigned(text, 16) reads: those behind its white
// space, sign and 0x prefix.
int HexDigitCount(const char* text);

// --- Digit runs eight characters at a time ---------------------------------
// For scanners whose input has eight readable bytes behind any position
// they look at. The word holds character i of the eight in bits 8i to
// 8i + 7, whatever the byte order.

inline uint64_t LoadEight(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

namespace digit_words {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// 0x80 in each byte of word from lo to hi (both below 0x80), else 0.
constexpr uint64_t BytesBetween(uint64_t word, unsigned lo, unsigned hi) {
  const uint64_t low7 = word & ~kHighBits;  // sums of these never carry into the next byte
  const uint64_t atLeastLo = low7 + kOnes * (0x80 - lo);
  const uint64_t aboveHi = low7 + kOnes * (0x7F - hi);
  return atLeastLo & ~aboveHi & ~word & kHighBits;
}

}  // namespace digit_words

// 0x80 in each byte of word that is a decimal digit, or a hexadecimal one
// (either case: a byte with DigitValueOf >= 0).
constexpr uint64_t DecimalDigitBytes(uint64_t word) {
  return digit_words::BytesBetween(word, '0', '9');
}
constexpr uint64_t HexDigitBytes(uint64_t word) {
  return DecimalDigitBytes(word) |
         digit_words::BytesBetween(word | digit_words::kOnes * 0x20, 'a', 'f');
}

// How many of the eight characters, from the first on, are marked: 0 to 8.
inline int LeadingMarked(uint64_t marks) {
  const uint64_t gaps = ~marks & digit_words::kHighBits;
  return gaps == 0 ? 8 : __builtin_ctzll(gaps) / 8;
}

// The value of the first count (1 to 8) characters of word, digits of base
// 16 (either case) or of base 10, the first the most significant. Shifted
// up by the characters left out, the digits stand behind zeros.
inline uint32_t HexValueOfFirst(uint64_t word, int count) {
  using digit_words::kOnes;
  // '0' to '9' have bit 6 clear, the letters set: their low four bits + 9.
  uint64_t n = ((word & kOnes * 0x0F) + ((word >> 6) & kOnes) * 9) << (8 * (8 - count));
  n = ((n << 4) | (n >> 8)) & 0x00FF00FF00FF00FFull;   // pairs
  n = ((n << 8) | (n >> 16)) & 0x0000FFFF0000FFFFull;  // fours
  return static_cast<uint32_t>((n << 16) | (n >> 32));
}
inline uint32_t DecimalValueOfFirst(uint64_t word, int count) {
  uint64_t n = (word & digit_words::kOnes * 0x0F) << (8 * (8 - count));
  n = n * 10 + (n >> 8);  // pairs, in every other byte
  n = ((n & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
       ((n >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
      32;
  return static_cast<uint32_t>(n);
}

// The binary digits from text on, up to the first character that is none,
// at most 32 of them and within the first size characters, as a number; no
// digit gives 0. Text has eight readable bytes behind any position below
// size. Words of 32 digits, as the ucode records hold them, are read eight
// characters at a time: in a run of bytes that are each '0' or '1' the low
// bit is the digit, and one multiply gathers eight of them, the first
// character the most significant.
inline uint32_t BinaryDigitRun(const char* text, size_t size) {
  using digit_words::kOnes;
  if (size >= 32) {
    uint32_t value = 0;
    int i = 0;
    for (; i < 32; i += 8) {
      const uint64_t eight = LoadEight(text + i);
      if ((eight & kOnes * 0xFE) != kOnes * '0') break;
      value = (value << 8) | static_cast<uint32_t>(((eight & kOnes) * 0x8040201008040201ull) >> 56);
    }
    if (i == 32) return value;
  }
  uint32_t value = 0;
  for (size_t i = 0; i < size && i < 32 && (text[i] == '0' || text[i] == '1'); ++i)
    value = (value << 1) | static_cast<uint32_t>(DigitValueOf(text[i]));
  return value;
}

// --- Writers ---------------------------------------------------------------
// They store whole blocks of characters and return the end of the text: out
// needs room for kNumberTextRoom characters (and for digits characters when
// more are asked for), though only the text up to the end returned counts.

constexpr int kNumberTextRoom = 17;

// Two digits at a time: every byte value as two hexadecimal digits, every
// number below 100 as two decimal digits.
struct DigitPairs {
  char hex[256][2];
  char decimal[100][2];
  constexpr DigitPairs() : hex(), decimal() {
    for (int i = 0; i < 256; ++i) {
      hex[i][0] = kDigitCharacters[i >> 4];
      hex[i][1] = kDigitCharacters[i & 0xF];
    }
    for (int i = 0; i < 100; ++i) {
      decimal[i][0] = kDigitCharacters[i / 10];
      decimal[i][1] = kDigitCharacters[i % 10];
    }
  }
};
inline constexpr DigitPairs kDigitPairs;

namespace number_text {

// Eight characters as one word: character i in bits 8i to 8i + 7, so that
// the word stored in memory order holds them first to last.
inline void StoreEight(char* out, uint64_t characters) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  characters = __builtin_bswap64(characters);
#endif
  std::memcpy(out, &characters, sizeof characters);
}

// The two hexadecimal digits of a byte value as StoreEight takes them.
inline uint64_t HexPair(uint32_t byte) {
  uint16_t pair;
  std::memcpy(&pair, kDigitPairs.hex[byte & 0xFFu], 2);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  pair = __builtin_bswap16(pair);
#endif
  return pair;
}

// The eight hexadecimal digits of value, the most significant first, as
// StoreEight takes them: four pairs from the table.
inline uint64_t EightHexDigits(uint32_t value) {
  return HexPair(value >> 24) | HexPair(value >> 16) << 16 | HexPair(value >> 8) << 32 |
         HexPair(value) << 48;
}

}  // namespace number_text

// Writes value as "%.*x" does (lowercase hexadecimal, zero-filled to at
// least digits, at most 8 characters for a digits of up to 8) and returns
// the end. Inline, as the writer of every line's numbers; the eight digits
// are formatted at once from the pair table because writing them one at a
// time costs more than any other step of writing a line (bench/README.md).
inline char* PutHex(char* out, uint32_t value, int digits) {
  using namespace number_text;
  const uint64_t characters = EightHexDigits(value);
  if (digits >= 8) {
    for (; digits > 8; --digits) *out++ = '0';
    StoreEight(out, characters);
    return out + 8;
  }
  // The last of the eight: as many as value has digits, or digits.
  const int count = value == 0 ? 1 : (32 - __builtin_clz(value) + 3) / 4;
  const int shown = count > digits ? count : digits;
  StoreEight(out, characters >> (8 * (8 - shown)));
  return out + shown;
}

// Writes value as "%.*d" does (decimal, a minus sign first when negative,
// the digits zero-filled to at least digits, at most 11 characters for a
// digits of up to 10) and returns the end.
char* PutDecimal(char* out, int32_t value, int digits);

}  // namespace platform
