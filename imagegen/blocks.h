// Block writers and text routines shared by every part of the image builder.
// The writers store multi-byte fields byte by byte; none moves a cursor or
// checks room: the caller adds the result to its cursor.
#pragma once

#include <cstdint>

// AA 55 and the 16-bit length; alone, with length 0, the empty code block.
constexpr int kBlockHeaderSize = 4;
// The block header and the 16-bit address in front of a data block's bytes.
constexpr int kDataBlockHeaderSize = kBlockHeaderSize + 2;
// 55 AA AA 55 and the 16-bit sum.
constexpr int kEndMarkerSize = 6;
// The CRC-16 behind the range it covers.
constexpr int kCrcSize = 2;

// AA 55 and the length LE: the start of every code block and data block.
// Returns kBlockHeaderSize.
int put_block_header(unsigned char* destination, int32_t length);

// The block header, address LE, then length bytes from source (or, without
// a source, the data bytes are left for the caller). Returns
// kDataBlockHeaderSize + length.
int put_data_block(unsigned char* destination, int32_t address, int32_t length,
                   const unsigned char* source);

// 55 AA AA 55 and the 16-bit sum (LE) of the range; a range of 0 bytes or
// fewer sums nothing. Returns kEndMarkerSize.
int put_end_marker(unsigned char* destination, const unsigned char* range_start,
                   int32_t range_length);

// CRC-16 (from 0xFFFF, no final exclusive-or) of length bytes, stored high
// byte first right behind them. A negative length covers nothing.
int append_crc16(unsigned char* buffer, int32_t length);

// The low 16 bits of the value, least significant byte first.
unsigned char* put_u16_le(unsigned char* destination, uint32_t value);
unsigned char* put_u32_be(unsigned char* destination, uint32_t value);
unsigned char* put_u32_le(unsigned char* destination, uint32_t value);
uint32_t swap_u32(uint32_t value);

// Removes blanks, tabs, CR and LF and ends the line at its first '#'.
// Returns the first character left, 0 for an empty line.
char strip_line(char* line);

// Value of a hexadecimal digit; 0 for any other character.
int hex_digit(char c);
// Two characters from text on as one byte.
int hex_byte(const char* text);
