/*
 * Reads an unsigned 32-bit number from text: parse_unsigned skips white space, takes a sign and,
 * in base 16, a 0x prefix, then sums the digits that digit_value finds.
 */
#include "number_text.h"

namespace {
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 lies above any base, so the digit loop stops at every other character.
  return 99;
}
}  // namespace

uint32_t parse_unsigned(const char* text, int base) {
  while (is_space(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  // The prefix is skipped only when a hex digit follows it: "0x" alone reads as 0.
  if (base == 16 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
      digit_value(text[2]) < 16)
    text += 2;
  uint64_t value = 0;
  bool too_large = false;
  for (; digit_value(*text) < base; ++text) {
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit_value(*text));
    // Example: "4294967296" in base 10 passes 0xFFFFFFFF at its last digit.
    if (value > 0xFFFFFFFFu) {
      too_large = true;
      value = 0xFFFFFFFFu;  // keeps the product small; the result is fixed now
    }
  }
  if (too_large) return 0xFFFFFFFFu;
  const auto result = static_cast<uint32_t>(value);
  // "-1" gives 0xFFFFFFFF.
  return negative ? 0u - result : result;
}
