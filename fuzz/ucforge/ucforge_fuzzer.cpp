// Fuzz target of the whole assembler. One input becomes a source file and a
// format file that the source may include, and runs through every phase
// (preprocessor, both parser passes, code generator, final step) in a
// scratch directory, as `ucforge prog` would.
//
// Input: byte 0 picks the options (bit 0: -0, bit 1: -d on); the bytes
// after it up to the first 0x1E byte are prog.meta, the bytes after that
// f.meta (no 0x1E byte: no format file).
//
// A fatal end of the run is a defined outcome, not a finding: the end
// handler throws it back here instead of ending the process. Output files
// are capped at kMaxFileBytes, so an instruction at a high address ends in
// a failed write (fatal -6) instead of gigabytes of filler records.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "diagnostics.h"
#include "driver.h"
#include "parser.h"
#include "preprocessor.h"
#include "run_files.h"
#include "run_settings.h"

namespace {

constexpr char kSeparator = 0x1E;
constexpr rlim_t kMaxFileBytes = 4 << 20;

struct RunEnded {
  int code;
};

std::filesystem::path scratch;

[[noreturn]] void ThrowEnd(int code) { throw RunEnded{code}; }

void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(scratch, ignored);
}

// Everything a run leaves behind goes, so that each input starts alike.
void EmptyScratch() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(scratch, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

void WriteFile(const char* name, const uint8_t* data, size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::abort();
}

// The globals of a run as they stand before main.
void ResetRunState() {
  nLineNumber = 0;
  nColumn = 0;
  pCurrentFileName = nullptr;
  nErrorCount = 0;
  nWarningCount = 0;
  bLogToFile = 0;
  std::strcpy(chLogFileName, "bt.log");
  bNoWarnings = true;
  bReportErrors = 1;
  nListLineLength = 256;
  listBuffer.chLine[0] = '\0';
  listBuffer.chPending[0] = '\0';
  chSourceFileName[0] = '\0';
  std::strcpy(chRomExtension, ".rom");
  chFiller = '\0';
  chListFileName[0] = '\0';
  chIcodeFileName[0] = '\0';
  runFiles.Clear();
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

  pEndHandler = ThrowEnd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (scratch.empty()) EnterScratch();
  if (size == 0) return 0;
  const uint8_t options = data[0];
  const uint8_t* source = data + 1;
  const uint8_t* end = data + size;
  const uint8_t* separator =
      static_cast<const uint8_t*>(std::memchr(source, kSeparator, end - source));

  EmptyScratch();
  WriteFile("prog.meta", source, (separator != nullptr ? separator : end) - source);
  if (separator != nullptr) WriteFile("f.meta", separator + 1, end - separator - 1);

  std::vector<std::string> arguments{"ucforge", "prog"};
  if (options & 1) arguments.push_back("-0");
  if (options & 2) {
    arguments.push_back("-d");
    arguments.push_back("on");
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  ResetRunState();
  try {
    RunAssembler(static_cast<int>(arguments.size()), argv.data());
  } catch (const RunEnded&) {
  }
  return 0;
}
