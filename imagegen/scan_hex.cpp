#include "scan_hex.h"

#include <climits>

#include "number_text.h"

namespace {

constexpr signed char kNoDigit = -1;

// Entry c: the value of c as a hexadecimal digit, kNoDigit for any other
// character.
struct HexDigitTable {
  signed char value[256];
  constexpr HexDigitTable() : value() {
    for (signed char& v : value) v = kNoDigit;
    for (int d = 0; d < 10; ++d) value['0' + d] = static_cast<signed char>(d);
    for (int d = 0; d < 6; ++d) {
      value['a' + d] = static_cast<signed char>(10 + d);
      value['A' + d] = static_cast<signed char>(10 + d);
    }
  }
};

constexpr HexDigitTable kHexDigits;

inline int digit_of(char c) { return kHexDigits.value[static_cast<unsigned char>(c)]; }

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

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
  for (int digit; left != 0 && (digit = digit_of(*p)) != kNoDigit; ++p, --left) {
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

uint32_t hex_line_value(const char* text) {
  uint32_t value = 0;
  int count = 0;
  for (int digit; count < 8 && (digit = digit_of(text[count])) != kNoDigit; ++count)
    value = (value << 4) | static_cast<uint32_t>(digit);
  // No digit at all (white space, a sign), a ninth digit or a 0x prefix:
  // the whole conversion.
  const char stop = text[count];
  if (count == 0 || digit_of(stop) != kNoDigit || stop == 'x' || stop == 'X')
    return parse_unsigned(text, 16);
  return value;
}
