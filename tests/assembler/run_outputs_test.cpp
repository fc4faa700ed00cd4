// Every output of a whole run that cannot be created (a folder stands in its
// place, or its folder is missing) or completely written (a link to
// /dev/full; tests run as root, so permission bits would not stop a write):
// the run ends with that output's fatal message and code, and no later
// output of the run is written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "driver.h"
#include "exit_status.h"
#include "fatal_line.h"
#include "run_settings.h"
#include "scratch_dir.h"
#include "test_files.h"
#include "ucforge_input.h"

namespace {

const char* const kOutputs[] = {"prog.list",   "prog.icode",  "prog.rom",
                                "program.lis", "romcode.rom", "ramcode.rom"};

enum Block { kFolder, kFullDevice };

struct Case {
  const char* blocked;  // the output that cannot be created or written
  Block block;
  std::vector<const char*> options;
  FatalCode code;
  int firstMissing;  // index of the first output of kOutputs the run never writes
};

[[noreturn]] void RunQuietly(std::vector<const char*> options) {
  ResetRunState();
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  std::vector<std::string> arguments{"prog"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  ucforge_input::CommandLine line(arguments);
  std::exit(RunAssembler(line.argc(), line.argv()));
}

TEST(RunOutputs, OutputThatCannotBeCreatedOrWrittenEndsTheRun) {
  const Case cases[] = {
      {"prog.list", kFolder, {}, fatalOpenListFile, 1},
      {"prog.list", kFullDevice, {}, fatalOpenListFile, 1},
      {"prog.icode", kFolder, {}, fatalCreateIcodeFile, 2},
      {"prog.icode", kFullDevice, {}, fatalCreateIcodeFile, 2},
      {"prog.rom", kFolder, {}, fatalCreateIcodeFile, 3},
      {"prog.rom", kFullDevice, {}, fatalCreateIcodeFile, 3},
      // The final outputs are replaced only at the end of a run that
      // succeeds: none of them is there afterwards.
      {"program.lis", kFolder, {}, fatalCreateListFile, 3},
      {"program.lis", kFullDevice, {}, fatalCreateListFile, 3},
      {"romcode.rom", kFolder, {}, fatalCreateBinFile, 3},
      {"romcode.rom", kFullDevice, {}, fatalCreateBinFile, 3},
      {"ramcode.rom", kFolder, {}, fatalCreateBinFile, 3},
      {"ramcode.rom", kFullDevice, {}, fatalCreateBinFile, 3},
      // The log is created at the first line of the source pass and
      // closed before the final outputs are committed.
      {"bt.log", kFolder, {">"}, fatalCreateLogFile, 1},
      {"bt.log", kFullDevice, {">"}, fatalCreateLogFile, 3},
      {"missing/run.log", kFolder, {">", "missing/run.log"}, fatalCreateLogFile, 1},
  };
  const std::filesystem::path home = std::filesystem::current_path();
  for (const Case& c : cases) {
    ScratchDir dir;
    std::filesystem::current_path(dir.root());
    WriteFile("prog.meta", "include \"fmt\"\norg 0x0000\n    op 1\nend\norg 0x10\n    op 2\nend\n");
    WriteFile("fmt.meta", "format ! 7 op\n% v\n[8] opcode\n[24] v\nend\n");
    // A missing folder needs no blocking: nothing stands at its name.
    if (std::filesystem::path(c.blocked).has_parent_path()) {
    } else if (c.block == kFolder) {
      std::filesystem::create_directory(c.blocked);
    } else {
      std::filesystem::create_symlink("/dev/full", c.blocked);
    }
    // A file that a later pass reads back must be a regular file.
    const std::string name = c.blocked;
    const bool readBack = name == "prog.list" || name == "prog.icode" || name == "prog.rom";
    const std::string before = readBack ? std::string(c.blocked) + " is no regular file\n" : "";
    EXPECT_EXIT(RunQuietly(c.options), ::testing::ExitedWithCode(ExitStatusOf(c.code)),
                "^" + before + FatalPattern(c.code) + "$")
        << c.blocked;
    for (int i = c.firstMissing; i < 6; ++i) {
      if (kOutputs[i] == name) continue;
      EXPECT_FALSE(std::filesystem::exists(kOutputs[i])) << c.blocked << ": " << kOutputs[i];
    }
    std::filesystem::current_path(home);
  }
}

}  // namespace
