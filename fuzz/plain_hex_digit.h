// The value of a hexadecimal digit as the fuzz targets' own readings take
// it, apart from the product's digit table.
#pragma once

// 0 to 15 for 0-9, a-f and A-F; -1 for any other character.
inline int plain_hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
