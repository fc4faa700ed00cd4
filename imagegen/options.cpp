#include "options.h"

#include <cstdio>
#include <cstring>

#include "blocks.h"
#include "builtin_key.h"
#include "exit_codes.h"
#include "image_run_files.h"
#include "line_reader.h"
#include "number_text.h"

namespace {

// One piece of a test block file into bytes. A piece of two characters and
// its line end is a number; any other piece is read as pairs of digits up to
// its line end.
void read_test_piece(const char* piece, unsigned char bytes[kAesBlockSize], int& count) {
  if (piece[0] != '\0' && piece[1] != '\0' && platform::EndsLineText(piece[2])) {
    if (count < kAesBlockSize)
      bytes[count] = static_cast<unsigned char>(platform::ParseUnsigned(piece, 16));
    ++count;
    return;
  }
  for (int i = 0; piece[i] != '\0' && !platform::EndsLineText(piece[i]); i += 2) {
    if (count < kAesBlockSize) bytes[count] = static_cast<unsigned char>(hex_byte(piece + i));
    ++count;
    if (piece[i + 1] == '\0') return;  // a single digit paired with the end
  }
}

// A line of a pw or IV file, its line end aside: 1 to 8 hexadecimal digits,
// or empty.
bool is_hex16_line(const char* text, int length) {
  if (length > 8) return false;
  for (int i = 0; i < length; ++i)
    if (platform::DigitValueOf(text[i]) == platform::kNoDigit) return false;
  return true;
}

// A pw or IV file that cannot be read or holds a line that is no number:
// one line on standard output, and true.
bool refuse_unreadable(const char* kind, const char* path, const Hex16File& file) {
  if (file.status == Hex16File::kCannotRead) {
    std::printf("cannot open %s file %s\n", kind, path);
    return true;
  }
  if (file.status == Hex16File::kBadLine) {
    std::printf("%s file %s line %d: not 1 to 8 hexadecimal digits\n", kind, path, file.line);
    return true;
  }
  return false;
}

bool is_power_of_two(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// Lowercase digits only, as kDigitCharacters writes them: an uppercase A is
// no digit here.
void read_otp_config_digit(const char* argument, Settings& settings) {
  const char c = argument[2];
  const bool first_l = (settings.out_rom_reader_flags & kWordsLowByteFirst) == 0;
  int v = platform::DigitValueOf(c);
  if (v != platform::kNoDigit && platform::kDigitCharacters[v] != c) v = platform::kNoDigit;
  if (v == platform::kNoDigit && first_l) v = 0;
  if (v != platform::kNoDigit)
    settings.otp_config_byte = static_cast<unsigned char>(v | ((~v & 0xF) << 4));
  settings.out_rom_reader_flags |= kWordsLowByteFirst;
}

void read_key_length(const char* argument, Settings& settings) {
  if (std::strlen(argument) <= 2) return;
  const uint32_t n = platform::ParseUnsigned(argument + 2, 10);
  if (n >= 1 && n <= kKeySize) settings.key_length = static_cast<int>(n);
}

}  // namespace

void print_usage() {
  std::printf(
      "romsmith [-p] [-c] [-n] [-k <key>] [-h]\n"
      "-p: put patch code into otp\n"
      "-c: put c51 code into otp\n"
      "-n: no c51 code\n"
      "-k: use 128bit aes key, 16 bytes\n"
      "insert one line 'otpdata' before mem_xxx: to put data into otp\n"
      "insert one line 'eepdata' before mem_xxx: to put data into eeprom\n");
}

Hex16File read_hex16_file(const char* path, unsigned char buffer[kHex16FileBytes]) {
  Hex16File result;
  platform::WindowReader in(path);
  if (!open_input(in, path)) {
    result.status = Hex16File::kCannotRead;
    return result;
  }
  // Lines of eight digits and one character more: a line longer than that
  // is too long, whatever follows.
  constexpr size_t kMaxLine = 9;
  while (result.bytes < kHex16FileBytes) {
    const platform::LineReader::Line line = in.NextLine(kMaxLine);
    if (line.end == platform::LineReader::kEndOfFile && line.length == 0) break;
    ++result.line;
    const auto length = static_cast<int>(line.length);
    if (line.end == platform::LineReader::kPiece || !is_hex16_line(line.text, length)) {
      result.status = Hex16File::kBadLine;
      break;
    }
    // The line is checked whole; its bytes from the 17th on are dropped.
    // The reader ends the digits with a NUL, so a last lone digit reads as
    // its byte's high half.
    for (int i = 0; i < length && result.bytes < kHex16FileBytes; i += 2)
      buffer[result.bytes++] = static_cast<unsigned char>(hex_byte(line.text + i));
  }
  if (in.ReadFailed()) result.status = Hex16File::kCannotRead;
  return result;
}

void read_test_block(const char* path, unsigned char block[kAesBlockSize]) {
  platform::WindowReader in(path);
  if (!open_input(in, path)) return;
  constexpr size_t kPieceLength = 1023;  // the rest of a longer line is not read
  int count = 0;
  int length = 0;
  while (count < kAesBlockSize) {
    const char* piece = in.NextPiece(kPieceLength, &length, platform::LineReader::kRestPassedOver);
    if (piece == nullptr) break;
    read_test_piece(piece, block, count);
  }
  // A folder opens and fails on its first read: no self-test of the zeros.
  check_read(in, path);
}

int read_options(int argc, char* argv[], Settings& settings) {
  settings = Settings();
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (argument[0] != '-') continue;
    const char option = argument[1];
    const bool takes_value = std::strchr("kieort", option) != nullptr && option != '\0';
    const char* value = nullptr;
    if (takes_value) {
      if (i + 1 >= argc) {
        std::printf("option %s needs a value\n", argument);
        return kExitBadOption;
      }
      value = argv[++i];
    }
    switch (option) {
      case 'p':
        settings.placement_flags |= kPatchCodeToOtp;
        break;
      case 'c':
        settings.placement_flags |= kC51CodeToOtp;
        break;
      case 'n':
        settings.no_c51_code_flag = true;
        break;
      case 'k': {
        read_key_length(argument, settings);
        const Hex16File pw = read_hex16_file(value, settings.key_buffer);
        if (refuse_unreadable("pw", value, pw)) return kExitFailure;
        if (pw.bytes < settings.key_length) {
          std::printf("pw file %s gives %d bytes, the key needs %d\n", value, pw.bytes,
                      settings.key_length);
          return kExitFailure;
        }
        settings.encryption_flag = true;
        break;
      }
      case 's': {
        const unsigned char* key = builtin_key();
        if (key == nullptr) {
          std::printf("no built-in key in this build\n");
          return kExitFailure;
        }
        std::memcpy(settings.key_buffer, key, sizeof settings.key_buffer);
        settings.encryption_flag = true;
        break;
      }
      case 'i': {
        const Hex16File iv = read_hex16_file(value, settings.iv_buffer);
        if (refuse_unreadable("IV", value, iv)) return kExitFailure;
        if (iv.bytes < kIvSize) {
          std::printf("IV file %s gives %d bytes, %d needed\n", value, iv.bytes, kIvSize);
          return kExitFailure;
        }
        settings.iv_given = true;
        break;
      }
      case 'e': {
        // n x 128 must fit the image buffer: n up to 2^20.
        const auto n = static_cast<int32_t>(platform::ParseUnsigned(value, 10));
        if (!is_power_of_two(n) || n > (1 << 20)) {
          std::printf("%d eeprom size should be 2's power\n", n);
          return kExitBadOption;
        }
        settings.eeprom_size = n * 128;
        break;
      }
      case 'o':
        settings.otp_size = static_cast<int32_t>(platform::ParseUnsigned(value, 10));
        break;
      case 'f':
        settings.image_kind = kFlashImage;
        settings.image_file_name = "flash.dat";
        break;
      case 'l':
        read_otp_config_digit(argument, settings);
        break;
      case 'r':
        settings.out_rom_reader_flags = static_cast<int32_t>(
            static_cast<uint32_t>(settings.out_rom_reader_flags | kRecordCrcs) |
            (platform::ParseUnsigned(value, 10) << kRecordBaseShift));
        break;
      case 't': {
        unsigned char test_block[kAesBlockSize] = {};
        read_test_block(value, test_block);
        run_self_test(settings.key_buffer, test_block);
        return kExitFailure;
      }
      case 'z':
        settings.bank_mode = argument[2] == '2' ? 2 : 1;
        settings.checksum_flag = argument[2] == '1' || argument[2] == '2' ? 1 : 0;
        break;
      case 'h':
      case '?':
        print_usage();
        return kExitSuccess;
      default:
        break;
    }
  }
  return kRunImages;
}
