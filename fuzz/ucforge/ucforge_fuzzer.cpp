// Fuzz target of the whole assembler. One input becomes a source file and a
// format file that the source may include, and runs through every phase
// (preprocessor, both parser passes, code generator, final step) in a
// scratch directory, as `ucforge prog` would (ucforge_input.h says how).
//
// A fatal end of the run is a defined outcome, not a finding: the end
// handler throws it back here instead of ending the process. Output files
// are capped at kMaxFileBytes, so an instruction at a high address ends in
// a failed write (fatal -6) instead of gigabytes of filler records.
//
// romcode.rom, which every completed run writes at its full 327,680 bytes
// (mostly the zero words up to the end of the ROM), is a link to /dev/null
// that stays from input to input: the final step writes it through the
// link as it writes any output, without the kernel storing and freeing 80
// pages of zeros per input. Nothing reads it back; the other outputs stay
// regular files.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "ucforge_input.h"

namespace {

// Just above the ucode file of a program that fills the ROM (0x7FFF records
// of 34 bytes): such a program completes, one beyond the ROM ends in the
// failed write soon.
constexpr rlim_t kMaxFileBytes = 1280 << 10;
constexpr char kDiscardedOutput[] = "romcode.rom";

std::filesystem::path scratch;

void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(scratch, ignored);
}

// Everything a run leaves behind goes, so that each input starts alike;
// only the link of the discarded output stays (and is made anew should a
// run have removed it).
void EmptyScratch() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(scratch, ignored))
    if (entry.path().filename() != kDiscardedOutput || !entry.is_symlink(ignored))
      std::filesystem::remove_all(entry.path(), ignored);
  if (symlink("/dev/null", kDiscardedOutput) != 0 && errno != EEXIST) std::abort();
}

// Once, at the first input rather than at start-up, so that a -jobs parent,
// which runs no input, writes its job logs where it was started. Corpus and
// artifact paths must be absolute all the same.
void EnterScratch() {
  const char* base = std::getenv("TMPDIR");
  if (base == nullptr || *base == '\0') base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/ucforge-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  scratch = pattern;
  std::filesystem::current_path(scratch);
  std::atexit(RemoveScratch);

  // Syntax error lines are many; the console of the runs is not wanted.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();

  const rlimit cap{kMaxFileBytes, kMaxFileBytes};
  if (setrlimit(RLIMIT_FSIZE, &cap) != 0) std::abort();
  signal(SIGXFSZ, SIG_IGN);  // a write beyond the cap fails instead
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (scratch.empty()) EnterScratch();
  if (size == 0) return 0;
  EmptyScratch();
  ucforge_input::Run(data, size);
  return 0;
}
