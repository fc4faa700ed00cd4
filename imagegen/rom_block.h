// Code blocks from ROM word files (ramcode.rom, fwram.rom, out.rom).
#pragma once

#include <cstdint>

#include "aes.h"

// Reader flags of read_rom_block.
constexpr int32_t kToOtpImage = 0x3;  // either bit: the block goes to the OTP image
constexpr int32_t kStreamBit = 0x4;   // carried by the out.rom default; no effect
constexpr int32_t kWordsLowByteFirst = 0x8;
constexpr int32_t kRecordCrcs = 0x10;
constexpr int kRecordBaseShift = 16;  // record base in bits 16-31, signed

// Packs the lines of path into a code block: AA 55, length LE, the data
// (with record CRCs when asked), the CRC-16 of the data. With bits 0-1 of
// reader_flags the block goes to *otp_cursor and image_cursor receives the
// empty code block AA 55 00 00; else the block goes to image_cursor. The
// cursors move past what was written. With a context the content behind the
// header is padded and encrypted. A block that does not fit its buffer or
// its 16-bit length refuses the run.
void read_rom_block(const char* path, int32_t reader_flags, unsigned char** otp_cursor,
                    unsigned char*& image_cursor, AesContext* context);

// Sets the bytes behind length bytes of content to zero up to the next
// multiple of 16 and returns that multiple.
int32_t pad_to_cipher_blocks(unsigned char* content, int32_t length);
