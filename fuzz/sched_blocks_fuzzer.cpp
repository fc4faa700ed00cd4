// load_memory_variables and read_sched_blocks on sched.rom, memmap.format
// and ../format/memblocks.format from one input. Byte 0 chooses the call:
// bit 0 the starting sched mode, bit 1 the image cursor near the end of
// the image buffer, bit 2 the OTP cursor near the end of the OTP buffer.
// The rest is split at the byte 0x01 into sched.rom, memmap.format and
// memblocks.format, in this order; a part the input does not reach is a
// missing file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_harness.h"
#include "image_buffers.h"
#include "memory_variables.h"
#include "sched_blocks.h"

namespace {

// The bytes from start to end are a chain of data blocks, as many as count.
void check_blocks(const unsigned char* start, const unsigned char* end, int count) {
  int blocks = 0;
  for (const unsigned char* p = start; p != end; ++blocks) {
    if (end - p < 6 || p[0] != 0xAA || p[1] != 0x55) invariant_broken("no data block header");
    p += 6 + (p[2] | (p[3] << 8));
    if (p > end) invariant_broken("data block runs past the cursor");
  }
  if (blocks != count) invariant_broken("data block count differs from the blocks written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return -1;
  reset_run_state();
  const int sched_mode = data[0] & 1;
  const std::vector<std::string> parts = split_input(data + 1, size - 1, '\x01', 3);
  write_input_file("sched.rom", &parts[0]);
  write_input_file("memmap.format", parts.size() > 1 ? &parts[1] : nullptr);
  write_input_file("../format/memblocks.format", parts.size() > 2 ? &parts[2] : nullptr);

  unsigned char* const image_start =
      (data[0] & 2) ? image_buffer + kImageBufferSize - 4096 : image_buffer + 6;
  unsigned char* const otp_start =
      (data[0] & 4) ? otp_buffer + kOtpBufferSize - 256 : otp_buffer + 2;
  unsigned char* image_cursor = image_start;
  unsigned char* otp_cursor = otp_start;
  try {
    read_sched_blocks("sched.rom", sched_mode, otp_cursor, image_cursor);
    char name[] = "mem_xip_flash_offset";
    find_memory_variable(name);
  } catch (const RunRefused&) {
    return 0;
  }
  check_blocks(image_start, image_cursor, eeprom_data_block_count);
  check_blocks(otp_start, otp_cursor, otp_data_block_count);
  return 0;
}
