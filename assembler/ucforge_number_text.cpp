#include "ucforge_number_text.h"

char* PutHex(char* out, uint32_t value, int digits) {
  int count = 1;
  while (count < 8 && (value >> (4 * count)) != 0) ++count;
  for (; digits > count; --digits) *out++ = '0';
  for (int shift = 4 * (count - 1); shift >= 0; shift -= 4)
    *out++ = kDigitCharacters[(value >> shift) & 0xFu];
  return out;
}

char* PutDecimal(char* out, int32_t value, int digits) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0u - magnitude;
  }
  char reversed[10];
  int count = 0;
  do {
    reversed[count++] = kDigitCharacters[magnitude % 10];
    magnitude /= 10;
  } while (magnitude != 0);
  for (; digits > count; --digits) *out++ = '0';
  while (count > 0) *out++ = reversed[--count];
  return out;
}
