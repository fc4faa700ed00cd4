// The run of the assembler: banner, command line, the phases one after the
// other, and the closing statistics.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>

// Longest first argument: it must fit chSourceFileName with ".meta".
constexpr std::size_t kMaxSourceNameLength = 250;
// Longest log file name: it must fit chLogFileName.
constexpr std::size_t kMaxLogFileNameLength = 255;

// True when argument is present and begins with '>'; then also sets
// bLogToFile.
bool IsLogOption(const char* argument);

// Copies source with its terminator into destination when source is present
// and not empty; otherwise leaves destination as it was and returns false.
// Never writes past the destination: a longer source is cut to fit.
template <std::size_t N>
bool CopyIfNotEmpty(const char* source, char (&destination)[N]) {
  if (source == nullptr || source[0] == '\0') return false;
  std::strncpy(destination, source, N - 1);
  destination[N - 1] = '\0';
  return true;
}

// Reads the options from argument 2 on. Names given with -d or -D are handed
// to addDefine; bFill is cleared by -0.
// A log file name too long for chLogFileName ends the run.
void ReadOptions(int argc, char** argv, bool& bFill,
                 const std::function<void(const char*)>& addDefine);

// The banner block on standard output.
void PrintBanner();

// chSourceFileName := argument followed by ".meta"; an argument too long for
// it ends the run.
void FormSourceFileName(const char* argument);

// The closing statistics through listBuffer.
void PrintStatistics();

// The exit code of a run that reached its end after reporting syntax errors.
constexpr int kExitSyntaxErrors = 1;

// The whole run; returns the exit code: 0, or kExitSyntaxErrors when syntax
// errors were reported (fatal errors end the process).
int RunAssembler(int argc, char** argv);
