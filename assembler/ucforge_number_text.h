// Digits and number texts of the assembler. The one digit table serves every
// place that turns a digit into its value or a value into its digit, in any
// base up to 16; the number writers produce exactly what printf writes, for
// the line-per-instruction paths, where a printf call costs more than all
// the rest of writing such a line.
#pragma once

#include <cstdint>

// The digit of each value from 0 to 15, lowercase.
constexpr char kDigitCharacters[] = "0123456789abcdef";

// The value of each character as a hexadecimal digit, either case, and -1
// for a character that is none.
struct DigitValueTable {
  signed char value[256];
};

constexpr DigitValueTable MakeDigitValueTable() {
  DigitValueTable table{};
  for (int code = 0; code < 256; ++code) table.value[code] = -1;
  for (int digit = 0; digit < 16; ++digit) {
    const unsigned char c = static_cast<unsigned char>(kDigitCharacters[digit]);
    table.value[c] = static_cast<signed char>(digit);
    if (c >= 'a') table.value[c - 'a' + 'A'] = static_cast<signed char>(digit);
  }
  return table;
}

inline constexpr DigitValueTable kDigitValues = MakeDigitValueTable();

// Value of c as a hexadecimal digit (so also as a decimal or binary one),
// or -1 when c is no digit.
constexpr int DigitValueOf(char c) { return kDigitValues.value[static_cast<unsigned char>(c)]; }

// Writes value as "%.*x" does (lowercase hexadecimal, zero-filled to at
// least digits, at most 8 characters) and returns the end.
char* PutHex(char* out, uint32_t value, int digits);

// Writes value as "%.*d" does (decimal, a minus sign first when negative,
// the digits zero-filled to at least digits, at most 11 characters for a
// digits of up to 10) and returns the end.
char* PutDecimal(char* out, int32_t value, int digits);
