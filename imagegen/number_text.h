// Numbers in the text of options and input lines.
#pragma once

#include <cstdint>

// The standard unsigned conversion as a 32-bit C library reads it: leading
// white space, an optional sign (a minus wraps modulo 2^32) and, in base 16,
// an optional 0x prefix; it stops at the first character that is no digit.
// No digits give 0; a value beyond 32 bits gives 0xFFFFFFFF.
uint32_t parse_unsigned(const char* text, int base);
