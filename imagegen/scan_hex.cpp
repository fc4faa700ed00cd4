#include "scan_hex.h"

#include <climits>

#include "romsmith_number_text.h"

bool scan_hex(const char*& text, int width, uint32_t& value) {
  const char* p = text;
  while (is_space(*p)) ++p;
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
  for (int digit; left != 0 && (digit = hex_digit_value(*p)) != kNoHexDigit; ++p, --left) {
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

uint32_t parse_hex(const char* text) {
  // Digit by digit up to eight, each position a branch of its own, so that
  // lines of one length cost no mispredicted loop end.
  uint32_t value = 0;
  int count = 0;
#pragma GCC unroll 8
  for (; count < 8; ++count) {
    const int digit = hex_digit_value(text[count]);
    if (digit == kNoHexDigit) break;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  // No digit at all (white space, a sign), a ninth digit or a 0x prefix:
  // the whole conversion.
  const char stop = text[count];
  if (count == 0 || hex_digit_value(stop) != kNoHexDigit || stop == 'x' || stop == 'X')
    return parse_unsigned(text, 16);
  return value;
}
