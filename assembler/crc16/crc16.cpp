#include "crc16.h"

int Crc16Step(int crc, int byte) {
  // Shift-and-exclusive-or form of the bitwise definition, without a table.
  unsigned x = ((static_cast<unsigned>(crc) >> 8) | (static_cast<unsigned>(crc) << 8)) & 0xFFFFu;
  x ^= static_cast<unsigned>(byte) & 0xFFu;
  x ^= (x & 0xFFu) >> 4;
  x = (x ^ (x << 12)) & 0xFFFFu;
  x = (x ^ ((x & 0xFFu) << 5)) & 0xFFFFu;
  return static_cast<int>(x);
}
