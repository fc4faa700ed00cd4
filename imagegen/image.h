// Assembly of the OTP image and the EEPROM or flash image: heads, code and
// data block steps, the end of both images, summaries and output files.
#pragma once

#include <cstdint>

#include "aes.h"
#include "image_buffers.h"
#include "options.h"

// Cursors of the two images; they only move forward.
struct ImageRun {
  unsigned char* image_cursor = image_buffer;
  unsigned char* otp_cursor = otp_buffer;
  unsigned char* image_data_block_start = image_buffer;
  unsigned char* otp_data_block_start = otp_buffer;
  int32_t otp_length = 0;    // as printed and written without encryption
  int32_t image_length = 0;  // without the closing CRC-16
  AesContext aes;
};

// Image header (00 02, or 00 00 03 for flash), and the OTP header (the OTP
// config byte, 02) when the placement flags are nonzero.
void put_image_headers(const Settings& settings, ImageRun& run);

// Key expansion and the IV behind both heads, with the encryption flag.
void start_image_encryption(Settings& settings, ImageRun& run);

// Code blocks of ramcode.rom and, unless -n, fwram.rom.
void put_code_blocks(const Settings& settings, ImageRun& run);

// Takes the two data block starts and writes the data blocks of sched.rom.
void put_sched_data_blocks(const Settings& settings, ImageRun& run);

// Ends the run (exit code 1) when the image outgrew the image buffer.
void check_image_overflow(const ImageRun& run);

// XIP offset block, end marker and out.rom (flash image with placement
// flags), and the CRC-16 with the CRC escape rule; sets run.otp_length.
void finish_otp_image(const Settings& settings, ImageRun& run);
void print_otp_summary(const Settings& settings, const ImageRun& run);
// The key in the last 16 bytes below the otp size, with the encryption flag;
// the run ends (exit code 1) when the OTP content reaches into them.
void store_otp_key(const Settings& settings, const ImageRun& run);
void write_otp_file(const Settings& settings, const ImageRun& run);

// XIP offset block, end marker, zcode banks and out.rom (with a bank mode or
// in a flash image), else the end marker; then the 0xFF fill up to the
// eeprom size and the CRC-16. Sets run.image_length.
void finish_image(const Settings& settings, ImageRun& run);
void print_image_summary(const Settings& settings, const ImageRun& run);
void write_image_file(const Settings& settings, const ImageRun& run);

// Writes count bytes as lines of two lowercase hexadecimal digits; with
// owner_only, into a file that only its owner may read (mode 0600) before its
// first byte. False when the file could not be created or completely written.
bool write_byte_lines(const char* path, const unsigned char* bytes, int64_t count,
                      bool owner_only = false);
