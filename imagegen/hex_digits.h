// Values of hexadecimal digits, from a table: the readers take every digit
// of their inputs through it, without a branch per character class.
#pragma once

constexpr signed char kNotHexDigit = -1;

struct HexDigitTable {
  signed char value[256];
  constexpr HexDigitTable() : value() {
    for (signed char& v : value) v = kNotHexDigit;
    for (int d = 0; d < 10; ++d) value['0' + d] = static_cast<signed char>(d);
    for (int d = 0; d < 6; ++d) {
      value['a' + d] = static_cast<signed char>(10 + d);
      value['A' + d] = static_cast<signed char>(10 + d);
    }
  }
};

inline constexpr HexDigitTable kHexDigitTable;

// 0 to 15 for '0'-'9', 'a'-'f' and 'A'-'F'; kNotHexDigit for any other character.
inline int hex_digit_value(char c) { return kHexDigitTable.value[static_cast<unsigned char>(c)]; }
