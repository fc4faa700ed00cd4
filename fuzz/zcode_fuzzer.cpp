// build_zcode_banks on program.lis, or on zcode.rom without it. Byte 0
// chooses the call: bit 0 the bank mode (1 or 2), bit 1 the checksum flag,
// bit 2 the input is zcode.rom instead of program.lis, bit 3 the banks
// start near the end of the image buffer. The rest is the file.
// The banks from a program.lis of plain lines must hold its words, by the
// target's own reading; a zcode.rom written from program.lis must give the
// same bytes again when it is read back without program.lis.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_harness.h"
#include "image_buffers.h"
#include "image_run_files.h"
#include "listing_banks_model.h"
#include "zcode.h"

namespace {

// The banks' bytes against the words that the listing's lines give.
void check_listing_words(const unsigned char* start, const unsigned char* end,
                         const std::string& listing, int bank_mode, int checksum_flag) {
  const std::optional<std::vector<uint32_t>> words =
      model_listing_banks(listing, bank_mode == 1 ? 64 : 128, checksum_flag != 0);
  if (!words) return;
  if (static_cast<size_t>(end - start) != 4 * words->size())
    invariant_broken("the banks hold another number of words than program.lis gives");
  for (size_t i = 0; i < words->size(); ++i) {
    const unsigned char* at = start + 4 * i;
    const uint32_t word = static_cast<uint32_t>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
    if (word != (*words)[i]) invariant_broken("a bank word differs from program.lis");
  }
}

}  // namespace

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
  check_listing_words(start, end, content, bank_mode, checksum_flag);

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
