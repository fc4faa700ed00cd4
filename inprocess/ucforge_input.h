// One input of the ucforge fuzz target and the run it stands for, and the
// runner of `ucforge` in one process that it uses: shared by the target and
// by the unit tests that run ucforge from the state at program start.
//
// Input: byte 0 picks the options (bit 0: -0, bit 1: -d on; bits 2-3: 1
// the log option with run.log, 2 with program.lis, an output of the run,
// 3 the log option last, without a name); the bytes after it up to the
// first 0x1E byte are prog.meta, those up to the next 0x1E byte f.meta,
// the rest g.meta (a file the input does not reach is not written).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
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

// `ucforge` and the arguments as main gets them: argc, and argv that ends
// in a null pointer.
class CommandLine {
 public:
  explicit CommandLine(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
    arguments_.insert(arguments_.begin(), "ucforge");
    for (std::string& argument : arguments_) argv_.push_back(argument.data());
    argv_.push_back(nullptr);
  }
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  int argc() const { return static_cast<int>(arguments_.size()); }
  char** argv() { return argv_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> argv_;
};

// Runs `ucforge` with the arguments (the program name is added) from the
// state at program start. Returns what main returned (0, or 1 after syntax
// errors), else the code of the fatal end.
inline int RunArguments(std::vector<std::string> arguments) {
  CommandLine line(std::move(arguments));
  ResetRunState();
  pEndHandler = ThrowEnd;
  try {
    return RunAssembler(line.argc(), line.argv());
  } catch (const RunEnded& ended) {
    return ended.code;
  }
}

// Writes the input's files into the current directory and runs `ucforge
// prog` with its options from the state at program start. Returns what main
// returned, else the code of the fatal end. An empty input runs nothing.
inline int Run(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  const uint8_t* source = data + 1;
  const uint8_t* end = data + size;
  const char* const names[] = {"prog.meta", "f.meta", "g.meta"};
  for (const char* name : names) {
    const bool last = name == names[2];
    const uint8_t* separator =
        last ? nullptr : static_cast<const uint8_t*>(std::memchr(source, kSeparator, end - source));
    const uint8_t* const stop = separator != nullptr ? separator : end;
    WriteFile(name, source, stop - source);
    if (separator == nullptr) break;
    source = separator + 1;
  }

  std::vector<std::string> arguments{"prog"};
  if (options & 1) arguments.push_back("-0");
  if (options & 2) {
    arguments.push_back("-d");
    arguments.push_back("on");
  }
  switch ((options >> 2) & 3) {
    case 1:
      arguments.insert(arguments.end(), {">", "run.log"});
      break;
    case 2:
      arguments.insert(arguments.end(), {">", "program.lis"});
      break;
    case 3:
      arguments.push_back(">");
      break;
  }
  return RunArguments(arguments);
}

}  // namespace ucforge_input
