// The C library's scanf conversion "%x" into an unsigned int, without the
// cost of a scanf call per line.
#pragma once

#include <cstdint>

// One conversion at text, which ends at its NUL: white space is skipped,
// then an optional sign, an optional 0x or 0X prefix behind a 0 and the
// hexadecimal digits, at most width characters of them (sign and prefix
// included; width 0: no limit). The digits are converted as strtoul does
// (a value beyond 64 bits gives all ones, a minus negates) and the result
// keeps its low 32 bits. On success text moves behind what was read and
// the result is true; without a digit (a 0 counts as one) it is false.
bool scan_hex(const char*& text, int width, uint32_t& value);
