#include "image_buffers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "exit_codes.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

struct Refused {};
void throw_refusal() { throw Refused(); }
void return_from_refusal() {}

// A refusal prints its one line, removes the outputs noted so far and then
// leaves through the handler; without one, or when the handler returns, it
// ends the process with exit code 1.
TEST(RefuseRunDeathTest, EndsTheProcessUnlessTheHandlerLeaves) {
  ScratchDir dir;
  const std::string output = dir.path("otp.dat");
  WriteFile(output, "00\r\n");
  note_output_written(output.c_str());

  EXPECT_EXIT(
      {
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        set_refusal_handler(return_from_refusal);
        refuse_run("cannot write file %s", "eeprom.dat");
      },
      testing::ExitedWithCode(kExitFailure), "^cannot write file eeprom\\.dat\n$");
  EXPECT_FALSE(std::filesystem::exists(output));

  WriteFile(output, "00\r\n");
  note_output_written(output.c_str());
  set_refusal_handler(throw_refusal);
  testing::internal::CaptureStdout();
  EXPECT_THROW(refuse_run("data block longer than %d bytes, exit.", 30000), Refused);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "data block longer than 30000 bytes, exit.\n");
  set_refusal_handler(nullptr);
  EXPECT_FALSE(std::filesystem::exists(output));

  // The list of outputs starts empty again: a later refusal removes nothing
  // that an earlier run wrote.
  WriteFile(output, "00\r\n");
  set_refusal_handler(throw_refusal);
  testing::internal::CaptureStdout();
  EXPECT_THROW(refuse_run("again"), Refused);
  testing::internal::GetCapturedStdout();
  set_refusal_handler(nullptr);
  EXPECT_TRUE(std::filesystem::exists(output));
}

TEST(ForgetWrittenOutputs, ARefusalAfterItRemovesNothing) {
  ScratchDir dir;
  const std::string output = dir.path("zcode.rom");
  WriteFile(output, "20200040\r\n");
  note_output_written(output.c_str());
  forget_written_outputs();
  set_refusal_handler(throw_refusal);
  testing::internal::CaptureStdout();
  EXPECT_THROW(refuse_run("zcode banks do not fit the image buffer"), Refused);
  testing::internal::GetCapturedStdout();
  set_refusal_handler(nullptr);
  EXPECT_TRUE(std::filesystem::exists(output));
}

}  // namespace
