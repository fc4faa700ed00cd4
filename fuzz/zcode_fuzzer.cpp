// build_zcode_banks on program.lis, or on zcode.rom without it. Byte 0
// chooses the call: bit 0 the bank mode (1 or 2), bit 1 the checksum flag,
// bit 2 the input is zcode.rom instead of program.lis, bit 3 the banks
// start near the end of the image buffer. The rest is the file.
// A zcode.rom written from program.lis must give the same bytes again
// when it is read back without program.lis.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_harness.h"
#include "image_buffers.h"
#include "image_run_files.h"
#include "zcode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return -1;
  reset_run_state();
  const int bank_mode = (data[0] & 1) ? 2 : 1;
  const int checksum_flag = (data[0] >> 1) & 1;
  const bool fallback = (data[0] & 4) != 0;
  const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
  write_input_file("program.lis", fallback ? nullptr : &content);
  write_input_file("zcode.rom", fallback ? &content : nullptr);

  unsigned char* const start =
      (data[0] & 8) ? image_buffer + kImageBufferSize - 20000 : image_buffer;
  unsigned char* end;
  try {
    end = build_zcode_banks(start, bank_mode, checksum_flag);
  } catch (const RunRefused&) {
    return 0;
  }
  if (end < start || end - start > 40000) invariant_broken("banks outside the zcode table size");
  if (fallback) return 0;

  // A run that ends well replaces zcode.rom with the one it wrote.
  commit_outputs();
  const std::vector<unsigned char> first(start, end);
  std::remove("program.lis");
  reset_run_state();
  try {
    end = build_zcode_banks(start, bank_mode, checksum_flag);
  } catch (const RunRefused&) {
    invariant_broken("zcode.rom written by a run was refused when read back");
  }
  if (std::vector<unsigned char>(start, end) != first)
    invariant_broken("zcode.rom read back gives other bytes than the banks it was written from");
  return 0;
}
