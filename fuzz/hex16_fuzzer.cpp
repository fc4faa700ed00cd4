// read_hex16_file (pw and IV files, lines of 1 to 8 digits) and
// read_test_block (whole lines) on one input file. Each fills a heap block
// of exactly 16 bytes, so a byte stored behind it is a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_harness.h"
#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reset_run_state();
  const std::string content(reinterpret_cast<const char*>(data), size);
  write_input_file("pw", &content);

  const std::unique_ptr<unsigned char[]> key(new unsigned char[16]);
  std::memset(key.get(), 0xEE, 16);
  const Hex16File pw = read_hex16_file("pw", key.get());
  if (pw.status == Hex16File::kCannotRead) invariant_broken("an existing pw file did not open");
  if (pw.bytes < 0 || pw.bytes > 16) invariant_broken("a pw file gave more than 16 bytes");

  const std::unique_ptr<unsigned char[]> block(new unsigned char[16]());
  read_test_block("pw", block.get());
  return 0;
}
