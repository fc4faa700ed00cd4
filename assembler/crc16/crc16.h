// One byte step of CRC-16/CCITT-FALSE (polynomial 0x1021, most significant
// bit first, no reflection). Callers start from kCrc16Start and apply no
// final exclusive-or; from there the text "123456789" gives 0x29B1.
#pragma once

#include <cstddef>
#include <cstdint>

// The register before the first byte.
constexpr int kCrc16Start = 0xFFFF;

int Crc16Step(int crc, int byte);

// Crc16Step over count bytes in order, from crc on.
int Crc16Bytes(int crc, const unsigned char* bytes, size_t count);

// count steps of Crc16Step with the byte 0, from crc on, worked out in a
// number of operations that grows with the number of bits of count only.
int Crc16ZeroBytes(int crc, uint64_t count);
