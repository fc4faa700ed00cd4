#include "image.h"

#include <cstdio>
#include <cstring>

#include "blocks.h"
#include "cipher_run.h"
#include "hex_line_file.h"
#include "image_run_files.h"
#include "memory_variables.h"
#include "rom_block.h"
#include "sched_blocks.h"
#include "zcode.h"

namespace {

constexpr int32_t kCrcEscapeAddress = 0x1235;
constexpr int kCrcEscapeValue = 0x55AA;
// The CRC escape block is a data block without data.
constexpr int kCrcEscapeBlockSize = kDataBlockHeaderSize;

// The OTP config byte and 02; the OTP image's CRC-16 covers what follows.
constexpr int kOtpHeaderSize = 2;
// Without placement flags the OTP length counts this many bytes behind the
// content, which no step writes.
constexpr int kOtpUnwrittenTail = 4;

// The XIP offset block is a data block whose data is the XIP offset, LE:
// two bytes in the OTP image, three in the image.
constexpr int kOtpXipOffsetBytes = 2;
constexpr int kImageXipOffsetBytes = 3;
constexpr int kImageXipBlockSize = kDataBlockHeaderSize + kImageXipOffsetBytes;
constexpr int64_t kLargestXipOffset = 0xFFFFFF;  // what kImageXipOffsetBytes hold

// Ends the blocks in front of zcode banks and the out.rom block.
constexpr unsigned char kBlocksEndByte = 0xFF;
constexpr unsigned char kFillByte = 0xFF;

// The XIP offset block with offset_bytes of data, the end marker and the
// byte behind it.
constexpr int xip_end_size(int offset_bytes) {
  return kDataBlockHeaderSize + offset_bytes + kEndMarkerSize + 1;
}

// 00 02 or 00 00 03: the image kind is the header's last byte and its
// length; the image CRC-16 covers everything behind it.
int image_header_length(ImageKind kind) { return static_cast<int>(kind); }

int64_t image_offset(const unsigned char* position) { return position - image_buffer; }
int64_t otp_offset(const unsigned char* position) { return position - otp_buffer; }

// Bytes of the OTP image up to end reach into the last kKeySize bytes below
// the otp size, the key's place.
bool reaches_key_place(int64_t end, int32_t otp_size) {
  return end > static_cast<int64_t>(otp_size) - kKeySize;
}

void require_image_room(const unsigned char* cursor, int64_t count) {
  if (!fits_in_buffer(cursor, count))
    refuse_run("buffer overflow, size %llx, cannot generate eeprom",
               static_cast<unsigned long long>(image_offset(cursor) + count));
}

void require_otp_room(int64_t length) {
  if (length > static_cast<int64_t>(kOtpBufferSize))
    refuse_run("otp buffer overflow, size %llx, cannot generate otp",
               static_cast<unsigned long long>(length));
}

int32_t xip_flash_offset_address() {
  char name[] = "mem_xip_flash_offset";
  return find_memory_variable(name);
}

// The OTP image's own XIP offset block, end marker, 0xFF byte and out.rom
// block, in a flash image with placement flags.
void put_otp_flash_end(const Settings& settings, ImageRun& run) {
  const int64_t m = otp_offset(run.otp_cursor);
  constexpr int kEndSize = xip_end_size(kOtpXipOffsetBytes);
  require_otp_room(m + kEndSize);
  const int64_t x = m + kEndSize + kBlockHeaderSize;  // behind these bytes and the out.rom header
  unsigned char offset_bytes[kOtpXipOffsetBytes];
  put_u16_le(offset_bytes, static_cast<uint32_t>(x));
  run.otp_cursor +=
      put_data_block(run.otp_cursor, xip_flash_offset_address(), kOtpXipOffsetBytes, offset_bytes);
  std::printf("xip offset %llx, ", static_cast<unsigned long long>(x));
  run.otp_cursor += put_end_marker(run.otp_cursor, run.otp_data_block_start,
                                   static_cast<int32_t>(run.otp_cursor - run.otp_data_block_start));
  *run.otp_cursor++ = kBlocksEndByte;
  read_rom_block("out.rom", settings.out_rom_reader_flags, nullptr, run.otp_cursor, nullptr);
}

// CRC-16 of the OTP image from offset 2; a CRC that reads 55 AA gives way to
// the CRC escape block and a CRC over it. Returns the OTP length.
int64_t put_otp_crc(int64_t n) {
  unsigned char* const covered = otp_buffer + kOtpHeaderSize;
  require_otp_room(n + kCrcSize);
  if (append_crc16(covered, static_cast<int32_t>(n - kOtpHeaderSize)) == kCrcEscapeValue) {
    require_otp_room(n + kCrcEscapeBlockSize + kCrcSize);
    n += put_data_block(otp_buffer + n, kCrcEscapeAddress, 0, nullptr);
    append_crc16(covered, static_cast<int32_t>(n - kOtpHeaderSize));
  }
  return n + kCrcSize;
}

void write_output(const char* path, const unsigned char* bytes, int64_t count,
                  bool owner_only = false) {
  if (!write_byte_lines(path, bytes, count, owner_only)) refuse_run("cannot write file %s", path);
}

}  // namespace

void put_image_headers(const Settings& settings, ImageRun& run) {
  run.image_cursor = image_buffer;
  // Zeros up to the header's last byte, the image kind.
  for (int i = 1; i < image_header_length(settings.image_kind); ++i) *run.image_cursor++ = 0x00;
  *run.image_cursor++ = static_cast<unsigned char>(settings.image_kind);
  run.otp_cursor = otp_buffer;
  if (settings.placement_flags != 0) {
    *run.otp_cursor++ = settings.otp_config_byte;
    *run.otp_cursor++ = 0x02;
  }
}

void start_image_encryption(Settings& settings, ImageRun& run) {
  if (!settings.encryption_flag) return;
  start_encryption(run.aes, settings.key_buffer, settings.key_length, settings.iv_given,
                   settings.iv_buffer, run.image_cursor,
                   settings.placement_flags != 0 ? &run.otp_cursor : nullptr);
}

void put_code_blocks(const Settings& settings, ImageRun& run) {
  AesContext* cipher = settings.encryption_flag ? &run.aes : nullptr;
  read_rom_block("ramcode.rom", settings.placement_flags & kPatchCodeToOtp, &run.otp_cursor,
                 run.image_cursor, cipher);
  if (!settings.no_c51_code_flag)
    read_rom_block("fwram.rom", settings.placement_flags & kC51CodeToOtp, &run.otp_cursor,
                   run.image_cursor, cipher);
}

void put_sched_data_blocks(const Settings& settings, ImageRun& run) {
  run.otp_data_block_start = run.otp_cursor;
  run.image_data_block_start = run.image_cursor;
  const int sched_mode =
      (settings.placement_flags & kPatchCodeToOtp) != 0 ? kSchedOtpFirst : kSchedToImage;
  read_sched_blocks("sched.rom", sched_mode, run.otp_cursor, run.image_cursor);
}

void check_image_overflow(const ImageRun& run) {
  const int64_t length = image_offset(run.image_cursor);
  if (length > static_cast<int64_t>(kImageBufferSize))
    refuse_run("buffer overflow, size %llx, cannot generate eeprom",
               static_cast<unsigned long long>(length));
}

void finish_otp_image(const Settings& settings, ImageRun& run) {
  int64_t n;
  if (settings.placement_flags == 0) {
    n = otp_offset(run.otp_cursor) + kOtpUnwrittenTail;
    require_otp_room(n);
  } else {
    if (settings.image_kind == kFlashImage) put_otp_flash_end(settings, run);
    n = put_otp_crc(otp_offset(run.otp_cursor));
  }
  run.otp_length = static_cast<int32_t>(n);
}

void print_otp_summary(const Settings& settings, const ImageRun& run) {
  const bool overflow = reaches_key_place(run.otp_length, settings.otp_size);
  std::printf("otp size %d, %d data blocks %s\n", run.otp_length, otp_data_block_count,
              overflow ? ", overflow" : "");
}

void store_otp_key(const Settings& settings, const ImageRun& run) {
  if (!settings.encryption_flag) return;
  check_otp_size_holds_key(settings.otp_size);
  // The key must not go over what the run wrote, which with zero placement
  // flags ends in front of the unwritten tail.
  const int64_t written =
      settings.placement_flags != 0 ? run.otp_length : run.otp_length - kOtpUnwrittenTail;
  if (reaches_key_place(written, settings.otp_size))
    refuse_run("otp size %d cannot hold %d bytes of content and the key", settings.otp_size,
               run.otp_length);
  store_key_in_otp(otp_buffer, settings.otp_size, settings.key_buffer,
                   (settings.out_rom_reader_flags & kWordsLowByteFirst) != 0);
}

void write_otp_file(const Settings& settings, const ImageRun& run) {
  // With the encryption flag otp.dat holds the key.
  write_output("otp.dat", otp_buffer, settings.encryption_flag ? settings.otp_size : run.otp_length,
               settings.encryption_flag);
}

void finish_image(const Settings& settings, ImageRun& run) {
  unsigned char*& cursor = run.image_cursor;
  const int32_t data_length = static_cast<int32_t>(cursor - run.image_data_block_start);
  if (settings.bank_mode != 0 || settings.image_kind == kFlashImage) {
    require_image_room(cursor, xip_end_size(kImageXipOffsetBytes));
    unsigned char* xip_block = cursor;
    cursor += put_data_block(cursor, xip_flash_offset_address(), kImageXipOffsetBytes, nullptr);
    cursor += put_end_marker(cursor, run.image_data_block_start, data_length + kImageXipBlockSize);
    *cursor++ = kBlocksEndByte;
    if (settings.bank_mode != 0)
      cursor = build_zcode_banks(cursor, settings.bank_mode, settings.checksum_flag);
    const int64_t x = image_offset(cursor) + kBlockHeaderSize;  // behind the out.rom header
    if (x > kLargestXipOffset)
      refuse_run("xip offset %llx does not fit 24 bits", static_cast<unsigned long long>(x));
    std::printf("xip offset %llx, ", static_cast<unsigned long long>(x));
    unsigned char* const offset_bytes = xip_block + kDataBlockHeaderSize;
    put_u16_le(offset_bytes, static_cast<uint32_t>(x));
    offset_bytes[2] = static_cast<unsigned char>((x >> 16) & 0xFF);
    read_rom_block("out.rom", settings.out_rom_reader_flags, nullptr, cursor, nullptr);
  } else {
    require_image_room(cursor, kEndMarkerSize);
    cursor += put_end_marker(cursor, run.image_data_block_start, data_length);
  }

  int64_t length = image_offset(cursor);
  if (settings.eeprom_size > 0) {
    // The CRC-16 takes the last bytes of the eeprom size.
    if (static_cast<int64_t>(settings.eeprom_size) < length + kCrcSize)
      refuse_run("image size %lld does not fit eeprom size %d",
                 static_cast<long long>(length + kCrcSize), settings.eeprom_size);
    length = settings.eeprom_size - kCrcSize;
    std::memset(cursor, kFillByte, static_cast<size_t>(image_buffer + length - cursor));
    cursor = image_buffer + length;
  }
  require_image_room(cursor, kCrcSize);
  const int header_length = image_header_length(settings.image_kind);
  append_crc16(image_buffer + header_length, static_cast<int32_t>(length - header_length));
  run.image_length = static_cast<int32_t>(length);
}

void print_image_summary(const Settings& settings, const ImageRun& run) {
  std::printf("%s size %d, %d data blocks %s\n",
              settings.image_kind == kFlashImage ? "flash" : "eeprom", run.image_length + kCrcSize,
              eeprom_data_block_count, settings.encryption_flag ? " encrypted" : "");
}

void write_image_file(const Settings& settings, const ImageRun& run) {
  write_output(settings.image_file_name, image_buffer,
               static_cast<int64_t>(run.image_length) + kCrcSize);
}

bool write_byte_lines(const char* path, const unsigned char* bytes, int64_t count,
                      bool owner_only) {
  platform::HexLineFile out;
  if (open_output(out, path, owner_only) != platform::GuardedOutput::kOpen) return false;
  out.PutByteLines(bytes, count > 0 ? static_cast<size_t>(count) : 0);
  return out.Close();
}
