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

}  // namespace

char* PutHex(char* out, uint32_t value, int digits) {
  if (digits == 8) {  // the common case: all eight digits
    for (int i = 0; i < 4; ++i) std::memcpy(out + 2 * i, kPairs.hex[(value >> (24 - 8 * i)) & 0xFFu], 2);
    return out + 8;
  }
  const int count = value == 0 ? 1 : (32 - __builtin_clz(value) + 3) / 4;
  for (; digits > count; --digits) *out++ = '0';
  // From the last digit back, two at a time.
  char* at = out + count;
  for (int left = count; left >= 2; left -= 2) {
    at -= 2;
    std::memcpy(at, kPairs.hex[value & 0xFFu], 2);
    value >>= 8;
  }
  if (at != out) *out = kPairs.hex[value & 0xFu][1];
  return out + count;
}

char* PutDecimal(char* out, int32_t value, int digits) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0u - magnitude;
  }
  // The digits from the right, two at a time.
  char reversed[10];
  char* at = reversed + sizeof reversed;
  while (magnitude >= 100) {
    at -= 2;
    std::memcpy(at, kPairs.decimal[magnitude % 100], 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    at -= 2;
    std::memcpy(at, kPairs.decimal[magnitude], 2);
  } else {
    *--at = static_cast<char>('0' + magnitude);
  }
  const int count = static_cast<int>(reversed + sizeof reversed - at);
  for (; digits > count; --digits) *out++ = '0';
  std::memcpy(out, at, static_cast<size_t>(count));
  return out + count;
}
