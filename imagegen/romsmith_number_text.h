// Numbers in the text of options and input lines, and the hexadecimal
// digits that every reader and writer of romsmith shares.
#pragma once

#include <cstdint>

// The digit characters of the values 0 to 15, as romsmith writes them.
inline constexpr char kHexDigits[] = "0123456789abcdef";

// hex_digit_value of a character that is no hexadecimal digit.
constexpr int kNoHexDigit = -1;

// Value of '0'-'9', 'a'-'f' or 'A'-'F'; kNoHexDigit for any other character.
int hex_digit_value(char c);

// The standard unsigned conversion as a 32-bit C library reads it, in base
// 10 or 16: leading white space, an optional sign (a minus wraps modulo
// 2^32) and, in base 16, an optional 0x prefix; it stops at the first
// character that is no digit. No digits give 0; a value beyond 32 bits
// gives 0xFFFFFFFF.
uint32_t parse_unsigned(const char* text, int base);
