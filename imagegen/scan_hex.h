// Hexadecimal numbers at the start of input lines, read as the C library
// reads them but without the cost of a library call per line.
#pragma once

#include <cstdint>

// The scanf conversion "%x" into an unsigned int, at text, which ends at
// its NUL: white space is skipped, then an optional sign, an optional 0x or
// 0X prefix behind a 0 and the hexadecimal digits, at most width characters
// of them (sign and prefix included; width 0: no limit). The digits are
// converted as strtoul does (a value beyond 64 bits gives all ones, a minus
// negates) and the result keeps its low 32 bits. On success text moves
// behind what was read and the result is true; without a digit (a 0 counts
// as one) it is false.
bool scan_hex(const char*& text, int width, uint32_t& value);

// parse_unsigned(text, 16), with a short way for the usual text that starts
// with at most eight digits (a word line, a byte line, a value column).
uint32_t parse_hex(const char* text);
