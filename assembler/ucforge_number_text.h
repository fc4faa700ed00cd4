// Digits and number texts of the assembler. The one digit table serves every
// place that turns a digit into its value or a value into its digit, in any
// base up to 16; the number writers produce exactly what printf writes, for
// the line-per-instruction paths, where a printf call costs more than all
// the rest of writing such a line.
#pragma once

#include <cstdint>
#include <cstring>

// The digit of each value from 0 to 15, lowercase.
constexpr char kDigitCharacters[] = "0123456789abcdef";

// The value of each character as a hexadecimal digit, either case, and -1
// for a character that is none.
struct DigitValueTable {
  signed char value[256];
};

constexpr DigitValueTable MakeDigitValueTable() {
  DigitValueTable table{};
  for (int code = 0; code < 256; ++code) table.value[code] = -1;
  for (int digit = 0; digit < 16; ++digit) {
    const unsigned char c = static_cast<unsigned char>(kDigitCharacters[digit]);
    table.value[c] = static_cast<signed char>(digit);
    if (c >= 'a') table.value[c - 'a' + 'A'] = static_cast<signed char>(digit);
  }
  return table;
}

inline constexpr DigitValueTable kDigitValues = MakeDigitValueTable();

// Value of c as a hexadecimal digit (so also as a decimal or binary one),
// or -1 when c is no digit.
constexpr int DigitValueOf(char c) { return kDigitValues.value[static_cast<unsigned char>(c)]; }

// Digit runs eight characters at a time, for scanners whose input has
// eight readable bytes behind any position they look at. The word holds
// character i of the eight in bits 8i to 8i + 7, whatever the byte order.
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
  n = ((n << 4) | (n >> 8)) & 0x00FF00FF00FF00FFull;  // pairs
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

// The writers store whole blocks of characters and return the end of the
// text: out needs room for kNumberTextRoom characters (and for digits
// characters when more are asked for), though only the text up to the end
// returned counts.
constexpr int kNumberTextRoom = 17;

namespace number_text {

// Two digits at a time, from the one digit table: every byte value as two
// hexadecimal digits, every number below 100 as two decimal digits.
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
inline constexpr DigitPairs kPairs;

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
  std::memcpy(&pair, kPairs.hex[byte & 0xFFu], 2);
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
// the end. Inline, as the writer of every line's numbers.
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
