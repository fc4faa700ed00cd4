#include "number_text.h"

#include <climits>
#include <cstring>

namespace platform {

namespace {

// Value of c as a digit of the base; kNoDigit when it is none.
int DigitInBase(char c, int base) {
  const int value = DigitValueOf(c);
  return value < base ? value : kNoDigit;
}

// Where the digits of the standard unsigned conversion start: behind white
// space, a sign and, in base 16, a 0x prefix that a digit follows.
const char* DigitsStart(const char* text, int base, bool& negative) {
  while (IsSpace(*text)) ++text;
  negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  if (base == 16 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
      DigitValueOf(text[2]) != kNoDigit)
    text += 2;
  return text;
}

}  // namespace

uint32_t ParseUnsigned(const char* text, int base) {
  bool negative;
  text = DigitsStart(text, base, negative);
  uint64_t value = 0;
  bool too_large = false;
  for (;; ++text) {
    const int digit = DigitInBase(*text, base);
    if (digit == kNoDigit) break;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (value > 0xFFFFFFFFu) {
      too_large = true;
      value = 0xFFFFFFFFu;  // keeps the product small; the result is fixed now
    }
  }
  if (too_large) return 0xFFFFFFFFu;
  const auto result = static_cast<uint32_t>(value);
  return negative ? 0u - result : result;
}

uint32_t ParseHex(const char* text) {
  // Digit by digit up to eight, each position a branch of its own, so that
  // lines of one length cost no mispredicted loop end: nearly every line
  // romsmith reads starts with such a number, and the whole conversion of
  // each would add a tenth to its run (bench/README.md).
  uint32_t value = 0;
  int count = 0;
#pragma GCC unroll 8
  for (; count < 8; ++count) {
    const int digit = DigitValueOf(text[count]);
    if (digit == kNoDigit) break;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  // No digit at all (white space, a sign), a ninth digit or a 0x prefix:
  // the whole conversion.
  const char stop = text[count];
  if (count == 0 || DigitValueOf(stop) != kNoDigit || stop == 'x' || stop == 'X')
    return ParseUnsigned(text, 16);
  return value;
}

bool ScanHex(const char*& text, int width, uint32_t& value) {
  const char* p = text;
  while (IsSpace(*p)) ++p;
  // Characters the field may still take; a piece of text never comes near
  // INT_MAX characters, so that stands for no limit.
  int left = width > 0 ? width : INT_MAX;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p++ == '-';
    --left;
  }
  bool digits = false;
  if (left != 0 && *p == '0') {
    // A leading 0 is a digit of its own; an x behind it is taken and dropped.
    digits = true;
    ++p;
    if (--left != 0 && (*p == 'x' || *p == 'X')) {
      ++p;
      --left;
    }
  }
  uint64_t number = 0;
  bool too_large = false;
  for (int digit; left != 0 && (digit = DigitValueOf(*p)) != kNoDigit; ++p, --left) {
    digits = true;
    too_large |= number > (UINT64_MAX >> 4);
    number = (number << 4) | static_cast<uint64_t>(digit);
  }
  if (!digits) return false;
  if (too_large)
    number = UINT64_MAX;
  else if (negative)
    number = 0 - number;
  value = static_cast<uint32_t>(number);
  text = p;
  return true;
}

uint32_t HexDigitRun(const char* text) {
  uint32_t value = 0;
  for (int digit; (digit = DigitValueOf(*text)) != kNoDigit; ++text)
    value = value * 16 + static_cast<uint32_t>(digit);
  return value;
}

int HexDigitCount(const char* text) {
  bool negative;
  text = DigitsStart(text, 16, negative);
  int count = 0;
  while (DigitValueOf(text[count]) != kNoDigit) ++count;
  return count;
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
    std::memcpy(at, kDigitPairs.decimal[magnitude % 100], 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    at -= 2;
    std::memcpy(at, kDigitPairs.decimal[magnitude], 2);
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

}  // namespace platform
