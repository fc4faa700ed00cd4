/*
 * Feeds each byte into the register's top, then shifts eight times, folding in 0x1021 whenever bit
 * 15 leaves.
 */
#include "bitwise_crc16.h"

unsigned bitwise_crc16(const unsigned char* bytes, size_t count) {
  unsigned crc = 0xFFFF;
  for (size_t i = 0; i < count; ++i) {
    crc ^= static_cast<unsigned>(bytes[i]) << 8;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) != 0 ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
  }
  return crc;
}
