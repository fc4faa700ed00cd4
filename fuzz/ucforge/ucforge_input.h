// One input of the ucforge fuzz target and the run it stands for: shared by
// the target and by the unit test that runs its seeds twice in one process.
//
// Input: byte 0 picks the options (bit 0: -0, bit 1: -d on); the bytes
// after it up to the first 0x1E byte are prog.meta, the bytes after that
// f.meta (no 0x1E byte: no format file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "driver.h"
#include "run_settings.h"

namespace ucforge_input {

constexpr char kSeparator = 0x1E;

// A fatal end of the run, handed back by the end handler.
struct RunEnded {
  int code;
};

[[noreturn]] inline void ThrowEnd(int code) { throw RunEnded{code}; }

inline void WriteFile(const char* name, const uint8_t* data, size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::abort();
}

// Writes the input's files into the current directory and runs `ucforge
// prog` with its options from the state at program start. Returns 0 when
// main returned, else the code of the fatal end. An empty input runs nothing.
inline int Run(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  const uint8_t* source = data + 1;
  const uint8_t* end = data + size;
  const uint8_t* separator =
      static_cast<const uint8_t*>(std::memchr(source, kSeparator, end - source));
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
  pEndHandler = ThrowEnd;
  try {
    return RunAssembler(static_cast<int>(arguments.size()), argv.data());
  } catch (const RunEnded& ended) {
    return ended.code;
  }
}

}  // namespace ucforge_input
