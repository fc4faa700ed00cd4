// read_rom_block on one ROM word file. The first five bytes choose the
// call: byte 0 the reader flags (bits 0-1 to the OTP image, bit 2 words
// low byte first, bit 3 record CRCs), bit 4 an AES context, bits 5-7 where
// the block starts; bytes 1-2 the record base (signed, LE); bytes 3-4 an
// offset for the start. The rest is the file.
//
// The block that a call writes must hold the CRC of its data, deciphered
// first when it is encrypted; for a file of plain lines (1 to 8
// hexadecimal digits each), also the bytes of its lines and the record
// CRCs at the record base, by the target's own reading.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "aes.h"
#include "code_block_model.h"
#include "fuzz_harness.h"
#include "image_buffers.h"
#include "rom_block.h"

namespace {

constexpr size_t kWindow = 0x10400;  // more than any block reaches behind its start

unsigned char* block_start(int choice, unsigned offset) {
  if (choice < 2) return image_buffer + (offset & 0xFF);  // records may reach in front
  if (choice < 4) return image_buffer + kImageBufferSize - (offset & 0xFFFF);
  return otp_buffer + offset % (kOtpBufferSize + 1);
}

// The first byte of the buffer that start lies in.
const unsigned char* buffer_start(const unsigned char* start) {
  return start >= otp_buffer && start <= otp_buffer + kOtpBufferSize ? otp_buffer : image_buffer;
}

// The block at start: AA 55, the length behind the header, and the cursor
// moved past it.
void check_block(const unsigned char* start, const unsigned char* end) {
  if (end - start < 4 || start[0] != 0xAA || start[1] != 0x55)
    invariant_broken("no code block header at the cursor");
  const int64_t length = start[2] | (start[3] << 8);
  if (end - start != length + 4) invariant_broken("cursor moved other than the block length");
}

// The context of a fixed key, expanded once, that every encrypted input
// starts from.
const AesContext& fresh_context() {
  static const AesContext context = [] {
    make_aes_tables();
    const unsigned char key[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                   0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
    AesContext expanded;
    expand_aes_key(expanded, key, 16);
    return expanded;
  }();
  return context;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return -1;
  reset_run_state();
  const bool low_byte_first = (data[0] & 0x4) != 0;
  const bool records = (data[0] & 0x8) != 0;
  const auto base = static_cast<int16_t>(data[1] | (data[2] << 8));
  const int32_t flags =
      (data[0] & kToOtpImage) | (low_byte_first ? kWordsLowByteFirst : 0) |
      (records ? kRecordCrcs : 0) |
      static_cast<int32_t>(static_cast<uint32_t>(data[1] | (data[2] << 8)) << kRecordBaseShift);
  const bool encrypt = (data[0] & 0x10) != 0;
  const int choice = data[0] >> 5;
  const unsigned offset = data[3] | (data[4] << 8);
  const std::string content(reinterpret_cast<const char*>(data) + 5, size - 5);
  write_input_file("in.rom", &content);

  std::memset(image_buffer, 0, kWindow);
  std::memset(image_buffer + kImageBufferSize - kWindow, 0, kWindow);
  std::memset(otp_buffer, 0, kOtpBufferSize);

  unsigned char* const start = block_start(choice, offset);
  const bool to_otp = (flags & kToOtpImage) != 0;
  // The other cursor, where a block to the OTP image leaves its empty block.
  unsigned char* const other =
      buffer_start(start) == otp_buffer ? image_buffer + 0x100 : otp_buffer + 2;
  unsigned char* otp_cursor = to_otp ? start : other;
  unsigned char* image_cursor = to_otp ? other : start;
  AesContext context = fresh_context();
  try {
    read_rom_block("in.rom", flags, &otp_cursor, image_cursor, encrypt ? &context : nullptr);
  } catch (const RunRefused&) {
    return 0;
  }
  if (to_otp) {
    check_block(start, otp_cursor);
    check_block(other, image_cursor);
    if (image_cursor - other != 4 || other[2] != 0 || other[3] != 0)
      invariant_broken("no empty code block in the image");
  } else {
    check_block(start, image_cursor);
  }

  // The content behind the header, deciphered from the same context as
  // the call started with.
  const size_t length = start[2] | (start[3] << 8);
  std::vector<unsigned char> plain(start + 4, start + 4 + length);
  if (encrypt) {
    AesContext decipher = fresh_context();
    ofb_crypt(decipher, plain.data(), static_cast<int32_t>(plain.size()));
  }
  const std::optional<CodeBlockModel> model =
      model_code_block(content, low_byte_first, records, base);
  if (model)
    check_code_block_model(*model, start, static_cast<size_t>(start - buffer_start(start)),
                           plain.data(), plain.size(), encrypt);
  else
    check_code_block_crc(plain.data(), plain.size(), encrypt);
  return 0;
}
