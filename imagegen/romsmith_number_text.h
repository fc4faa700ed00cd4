// Numbers in the text of options and input lines, and the hexadecimal
// digits that every reader and writer of romsmith shares.
#pragma once

#include <cstdint>

// The digit characters of the values 0 to 15, as romsmith writes them.
inline constexpr char kHexDigits[] = "0123456789abcdef";

// hex_digit_value of a character that is no hexadecimal digit.
constexpr int kNoHexDigit = -1;

// The table behind hex_digit_value, in the header so that the readers,
// which take every digit of their inputs through it, look it up in place.
struct HexDigitValues {
  signed char of[256];
  constexpr HexDigitValues() : of() {
    for (signed char& value : of) value = kNoHexDigit;
    for (int v = 0; v < 16; ++v) {
      const char digit = kHexDigits[v];
      of[static_cast<unsigned char>(digit)] = static_cast<signed char>(v);
      if (digit >= 'a')
        of[static_cast<unsigned char>(digit - 'a' + 'A')] = static_cast<signed char>(v);
    }
  }
};

inline constexpr HexDigitValues kHexDigitValues;

// Value of '0'-'9', 'a'-'f' or 'A'-'F'; kNoHexDigit for any other character.
inline int hex_digit_value(char c) { return kHexDigitValues.of[static_cast<unsigned char>(c)]; }

// White space as the C library's isspace takes it in the "C" locale.
inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The standard unsigned conversion as a 32-bit C library reads it, in base
// 10 or 16: leading white space, an optional sign (a minus wraps modulo
// 2^32) and, in base 16, an optional 0x prefix; it stops at the first
// character that is no digit. No digits give 0; a value beyond 32 bits
// gives 0xFFFFFFFF.
uint32_t parse_unsigned(const char* text, int base);
