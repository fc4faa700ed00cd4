#include "ucforge_number_text.h"

#include <cstring>

namespace {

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
constexpr DigitPairs kPairs;

// Eight characters as one word: character i in bits 8i to 8i + 7, so that
// the word stored in memory order holds them first to last.
void StoreEight(char* out, uint64_t characters) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  characters = __builtin_bswap64(characters);
#endif
  std::memcpy(out, &characters, sizeof characters);
}

// The two hexadecimal digits of a byte value as StoreEight takes them.
uint64_t HexPair(uint32_t byte) {
  uint16_t pair;
  std::memcpy(&pair, kPairs.hex[byte & 0xFFu], 2);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  pair = __builtin_bswap16(pair);
#endif
  return pair;
}

// The eight hexadecimal digits of value, the most significant first, as
// StoreEight takes them: four pairs from the table.
uint64_t EightHexDigits(uint32_t value) {
  return HexPair(value >> 24) | HexPair(value >> 16) << 16 | HexPair(value >> 8) << 32 |
         HexPair(value) << 48;
}

}  // namespace

char* PutHex(char* out, uint32_t value, int digits) {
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

char* PutDecimal(char* out, int32_t value, int digits) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0u - magnitude;
  }
  // The digits from the right, two at a time, in front of zeros enough for
  // any digits up to 16; the text is copied as one block of 16.
  char text[32];
  std::memset(text, '0', sizeof text);
  char* at = text + 16;
  while (magnitude >= 100) {
    at -= 2;
    std::memcpy(at, kPairs.decimal[magnitude % 100], 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    at -= 2;
    std::memcpy(at, kPairs.decimal[magnitude], 2);
  } else {
    *--at = kDigitCharacters[magnitude];
  }
  int count = static_cast<int>(text + 16 - at);
  if (digits > count) {
    for (; digits > 16; --digits) *out++ = '0';
    count = digits;
  }
  std::memcpy(out, text + 16 - count, 16);
  return out + count;
}
