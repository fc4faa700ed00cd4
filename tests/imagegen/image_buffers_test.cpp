#include "image_buffers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "image_run_files.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

struct Refused {};
void throw_refusal() { throw Refused(); }
void return_from_refusal() {}

// The names in dir: what a refused run leaves there.
std::vector<std::string> Names(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.root()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Opens path as an output of a new run and writes a byte line to it.
void StartOutput(const std::string& path) {
  forget_run_files();
  start_run_files();
  platform::HexLineFile file;
  ASSERT_EQ(open_output(file, path.c_str()), platform::GuardedOutput::kOpen);
  const unsigned char byte = 0xAB;
  file.PutByteLines(&byte, 1);
  ASSERT_TRUE(file.Close());
}

// A refusal prints its one line, removes the temporary files of the outputs
// so far, leaving the earlier outputs as they were, and then leaves through
// the handler; without one, or when the handler returns, it ends the
// process with exit code 1.
TEST(RefuseRunDeathTest, EndsTheProcessUnlessTheHandlerLeaves) {
  ScratchDir dir;
  const std::string output = dir.path("otp.dat");
  WriteFile(output, "00\r\n");

  EXPECT_EXIT(
      {
        StartOutput(output);
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        set_refusal_handler(return_from_refusal);
        refuse_run("cannot write file %s", "eeprom.dat");
      },
      testing::ExitedWithCode(kExitFailure), "^cannot write file eeprom\\.dat\n$");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"otp.dat"});
  EXPECT_EQ(ReadBytes(output), "00\r\n");

  StartOutput(output);
  EXPECT_EQ(Names(dir).size(), 2u);  // the output and its temporary file
  set_refusal_handler(throw_refusal);
  testing::internal::CaptureStdout();
  EXPECT_THROW(refuse_run("data block longer than %d bytes, exit.", 30000), Refused);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "data block longer than 30000 bytes, exit.\n");
  set_refusal_handler(nullptr);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"otp.dat"});
  EXPECT_EQ(ReadBytes(output), "00\r\n");
}

// A harness that runs many runs forgets a run's outputs, and their
// temporary files go.
TEST(ForgetRunFiles, RemovesTheTemporaryFilesLeft) {
  ScratchDir dir;
  const std::string output = dir.path("zcode.rom");
  WriteFile(output, "20200040\r\n");
  StartOutput(output);
  forget_run_files();
  EXPECT_EQ(Names(dir), std::vector<std::string>{"zcode.rom"});
  EXPECT_EQ(ReadBytes(output), "20200040\r\n");
}

// commit_outputs renames the outputs over the files they replace.
TEST(CommitOutputs, ReplacesTheEarlierOutput) {
  ScratchDir dir;
  const std::string output = dir.path("eeprom.dat");
  WriteFile(output, "00\r\n");
  StartOutput(output);
  commit_outputs();
  EXPECT_EQ(Names(dir), std::vector<std::string>{"eeprom.dat"});
  EXPECT_EQ(ReadBytes(output), "ab\r\n");
}

}  // namespace
