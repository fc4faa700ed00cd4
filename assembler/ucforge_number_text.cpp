#include "ucforge_number_text.h"

#include <cstring>

char* PutDecimal(char* out, int32_t value, int digits) {
  using namespace number_text;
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
