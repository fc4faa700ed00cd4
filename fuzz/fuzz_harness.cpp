/*
 * Sets up one scratch directory per fuzzing process and gives each target the per-input helpers it
 * needs. LLVMFuzzerInitialize makes a fresh temporary directory with work and format folders
 * inside, moves into work, arranges for the tree to be removed at exit, silences standard output
 * and turns refusals into a thrown RunRefused. Before each input, a target resets the run state,
 * may empty both folders, writes its input files and splits its bytes into parts.
 */
#include "fuzz_harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "image_buffers.h"
#include "image_run_files.h"

namespace {

std::filesystem::path scratch_root;

// Leaves the scratch tree before removing it; errors are ignored because this runs at exit.
void remove_scratch_directory() {
  std::error_code ignored;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
  std::filesystem::remove_all(scratch_root, ignored);
}

void throw_refusal() { throw RunRefused(); }

void enter_scratch_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "romsmith-fuzz-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern then names the created directory.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  scratch_root = pattern;
  std::filesystem::create_directories(scratch_root / "work");
  std::filesystem::create_directories(scratch_root / "format");
  std::filesystem::current_path(scratch_root / "work");
  // Registered only after scratch_root is set, so the handler removes this tree.
  std::atexit(remove_scratch_directory);
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  set_refusal_handler(throw_refusal);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_directory();
  return 0;
}

void reset_run_state() {
  eeprom_data_block_count = 0;
  otp_data_block_count = 0;
  forget_run_files();
}

void empty_scratch_directory() {
  std::error_code ignored;
  for (const char* folder : {"work", "format"})
    for (const auto& entry : std::filesystem::directory_iterator(scratch_root / folder, ignored))
      std::filesystem::remove_all(entry.path(), ignored);
}

void write_input_file(const char* path, const std::string* bytes) {
  if (bytes == nullptr) {
    std::remove(path);
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  if (!out) std::abort();
}

std::vector<std::string> split_input(const uint8_t* data, size_t size, char separator,
                                     size_t max_parts) {
  // Starting with one part means an input without separators, or an empty one, gives a single
  // part. Once max_parts is reached, later separators stay in the last part: "a\x01b\x01c" with
  // max_parts 2 gives "a" and "b\x01c".
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == separator && parts.size() < max_parts)
      parts.emplace_back();
    else
      parts.back().push_back(c);
  }
  return parts;
}

void invariant_broken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}
