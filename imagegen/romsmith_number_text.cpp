#include "romsmith_number_text.h"

namespace {

// Value of c as a digit of the base; kNoHexDigit when it is none.
int digit_in_base(char c, int base) {
  const int value = hex_digit_value(c);
  return value < base ? value : kNoHexDigit;
}

}  // namespace

uint32_t parse_unsigned(const char* text, int base) {
  while (is_space(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  if (base == 16 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
      hex_digit_value(text[2]) != kNoHexDigit)
    text += 2;
  uint64_t value = 0;
  bool too_large = false;
  for (;; ++text) {
    const int digit = digit_in_base(*text, base);
    if (digit == kNoHexDigit) break;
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
