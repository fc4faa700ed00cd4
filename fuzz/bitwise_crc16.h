// The CRC-16 that the fuzz targets hold the images' CRCs against, worked
// out bit by bit apart from the product's byte step.
#pragma once

#include <cstddef>

// CRC-16/CCITT-FALSE: polynomial 0x1021, register from 0xFFFF, most
// significant bit first, no final exclusive-or.
unsigned bitwise_crc16(const unsigned char* bytes, size_t count);
