// Command line of romsmith: the run settings, option reading, the usage text
// and the small option files (pw file, IV file, test block file).
#pragma once

#include <cstdint>

#include "cipher_run.h"
#include "rom_block.h"

// The image kind is also the last byte of the image header and its length.
enum ImageKind : int { kEepromImage = 2, kFlashImage = 3 };

// Placement flags; each is also the reader flag that sends its code block
// to the OTP image.
constexpr int kPatchCodeToOtp = 0x1;  // -p: ramcode.rom
constexpr int kC51CodeToOtp = 0x2;    // -c: fwram.rom
static_assert((kPatchCodeToOtp | kC51CodeToOtp) == kToOtpImage,
              "a placement flag is a reader flag that sends its block to the OTP image");

struct Settings {
  int32_t otp_size = 2048;
  int32_t eeprom_size = 0;  // 0: no 0xFF fill
  ImageKind image_kind = kEepromImage;
  const char* image_file_name = "eeprom.dat";
  int placement_flags = 0;
  bool no_c51_code_flag = false;
  bool encryption_flag = false;
  int key_length = kKeySize;
  unsigned char key_buffer[kKeySize] = {};
  bool iv_given = false;
  unsigned char iv_buffer[kIvSize] = {};
  unsigned char otp_config_byte = 0;
  int32_t out_rom_reader_flags = kStreamBit;
  int bank_mode = 0;  // 0: no zcode banks
  int checksum_flag = 0;
};

// read_options result that lets the run go on to build the images.
constexpr int kRunImages = -1;

// Reads the arguments into settings from their defaults. Returns kRunImages,
// or the exit code of a run that ends while the options are read (-h, -?,
// a rejected -e, -t, an option whose value is missing, a pw or IV file that
// is refused, -s in a build without a built-in key).
int read_options(int argc, char* argv[], Settings& settings);

void print_usage();

// The most bytes a pw file or IV file gives: a whole key or a whole IV.
constexpr int kHex16FileBytes = 16;
static_assert(kHex16FileBytes == kKeySize && kHex16FileBytes == kIvSize,
              "pw files and IV files are read alike");

// What read_hex16_file found in a pw file or IV file.
struct Hex16File {
  enum Status {
    kRead,        // bytes: how many the file gave, at most kHex16FileBytes
    kCannotRead,  // the file cannot be opened or read (a directory, say)
    kBadLine,     // line: the first line that is not 1 to 8 hexadecimal digits
  };
  Status status = kRead;
  int bytes = 0;
  int line = 0;
};

// Reads a pw file or IV file into buffer: each line 1 to 8 hexadecimal
// digits, every two of them one byte (a digit left alone is the high half
// of its byte); an empty line gives none. Reading stops with the line that
// gives the last byte it can hold. The bytes behind the last one read keep their value;
// bytes of a refused file may have been stored.
Hex16File read_hex16_file(const char* path, unsigned char buffer[kHex16FileBytes]);

// Reads the test block of -t; bytes the file does not give stay as they are.
void read_test_block(const char* path, unsigned char block[kAesBlockSize]);
