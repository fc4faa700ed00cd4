#include "driver.h"

#include <cstdio>

#include "codegen.h"
#include "console.h"
#include "diagnostics.h"
#include "listing.h"
#include "parser.h"
#include "preprocessor.h"
#include "run_files.h"
#include "run_settings.h"

namespace {

// An argument that does not fit its buffer: one line naming the limit, then
// the fatal line of invalid arguments.
[[noreturn]] void RefuseLongArgument(const char* what, std::size_t limit) {
  std::fprintf(stderr, "%s longer than %zu characters\n", what, limit);
  FatalError(fatalInvalidArguments);
}

bool Equals(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

}  // namespace

bool IsLogOption(const char* argument) {
  if (argument == nullptr || argument[0] != '>') return false;
  bLogToFile = 1;
  return true;
}

void ReadOptions(int argc, char** argv, bool& bFill,
                 const std::function<void(const char*)>& addDefine) {
  int index = 2;
  while (index < argc && argv[index][0] != '\0') {
    const char* argument = argv[index];
    if (IsLogOption(argument)) {
      ++index;
      if (index < argc) {
        if (std::strlen(argv[index]) > kMaxLogFileNameLength)
          RefuseLongArgument("log file name", kMaxLogFileNameLength);
        CopyIfNotEmpty(argv[index], chLogFileName);
      }
    } else if (Equals(argument, "-0")) {
      bFill = false;
    } else if (Equals(argument, "-W") || Equals(argument, "-w")) {
      bNoWarnings = false;
    } else if (Equals(argument, "-d") || Equals(argument, "-D")) {
      ++index;
      if (index < argc) addDefine(argv[index]);
    }
    ++index;
  }
}

void PrintBanner() {
  std::fputs("\n", stdout);
  std::fputs("ucforge - QRX Tidewell Assembler ver 1.2.1.2 dated 11/07/2002\n", stdout);
  std::fputs("Table-driven microcode assembler\n", stdout);
  std::fputs("\n\n", stdout);
  std::fflush(stdout);
}

void FormSourceFileName(const char* argument) {
  if (std::strlen(argument) > kMaxSourceNameLength)
    RefuseLongArgument("source name", kMaxSourceNameLength);
  std::snprintf(chSourceFileName, sizeof chSourceFileName, "%s.meta", argument);
}

void PrintStatistics() {
  listBuffer.WriteText("");
  std::snprintf(listBuffer.chLine, sizeof listBuffer.chLine, "%20d sources lines.", nLineNumber);
  listBuffer.WriteLine();
  std::snprintf(listBuffer.chLine, sizeof listBuffer.chLine, "%20d syntax errors ", nErrorCount);
  listBuffer.WriteLine();
  std::snprintf(listBuffer.chLine, sizeof listBuffer.chLine, "%20d syntax warning ", nWarningCount);
  listBuffer.WriteLine();
}

int RunAssembler(int argc, char** argv) {
  StartFinalOutputs();
  PrintBanner();
  if (argc < 2) {
    std::fprintf(stderr, "usage:list <source.file>%d\n", argc);
    FatalError(fatalInvalidArguments);
  }
  FormSourceFileName(argv[1]);

  // The preprocessor comes before the options: the source file is open and
  // the list file created before any -d name is added.
  CPreProcessor preProcessor(chSourceFileName);

  bool bFill = true;
  ReadOptions(argc, argv, bFill,
              [&preProcessor](const char* name) { preProcessor.AddDefine(name); });

  preProcessor.Process();

  // The first pass runs in the constructor: Goto, Constant and command
  // tables; the second writes the intermediate code file.
  CParse parser(&preProcessor);
  parser.GenerateIntermediateFile();

  // The ucode file is named by the first argument and the extension as the
  // preprocessor left it.
  CCodeGen codeGen(argv[1], chRomExtension);
  codeGen.Generate(parser.constants, parser.commands, bFill);

  WriteProgramFiles(chListFileName, codeGen.UcodeFileName());

  PrintStatistics();
  // A console or a log that lost lines makes no finished run; only a
  // finished run replaces the final outputs.
  if (platform::console_write_failed()) FatalError(fatalCreateLogFile);
  if (!listBuffer.CloseLog()) FatalError(fatalCreateLogFile);
  CommitFinalOutputs();
  // Every file is written, but a program with syntax errors holds filler
  // words where its lines did not assemble: a build must not go on with it.
  return nErrorCount > 0 ? kExitSyntaxErrors : 0;
}
