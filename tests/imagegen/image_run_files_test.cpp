// The files of a run: a read error ends it, and no output is written over
// an input (compared by device and inode, so links count).
#include "image_run_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "image.h"
#include "image_buffers.h"
#include "memory_variables.h"
#include "options.h"
#include "rom_block.h"
#include "sched_blocks.h"
#include "work_dir_fixture.h"
#include "zcode.h"

namespace {

struct Refused {};
void throw_refusal() { throw Refused(); }

class ImageRunFiles : public WorkDirTest {
 protected:
  void TearDown() override {
    set_refusal_handler(nullptr);
    WorkDirTest::TearDown();
  }

  // Runs the step; returns the line of its refusal, or "" when it went on.
  static std::string refusal_of(const std::function<void()>& step) {
    set_refusal_handler(throw_refusal);
    testing::internal::CaptureStdout();
    std::string line;
    try {
      step();
    } catch (const Refused&) {
      line = testing::internal::GetCapturedStdout();
      set_refusal_handler(nullptr);
      return line;
    }
    testing::internal::GetCapturedStdout();
    set_refusal_handler(nullptr);
    return line;
  }

  static void read_input(const char* path) {
    platform::WindowReader in(path);
    ASSERT_TRUE(open_input(in, path)) << path;
  }

  // One byte line, "5a" and its line end, to be committed.
  static bool write_output(const char* path) {
    platform::HexLineFile out;
    if (open_output(out, path) != platform::GuardedOutput::kOpen) return false;
    const unsigned char byte = 0x5a;
    out.PutByteLines(&byte, 1);
    return out.Close();
  }
};

// Every reader of the run: a read that fails (address 0 of the process's
// own memory gives an I/O error) ends the run, never passes for the end.
TEST_F(ImageRunFiles, AReadErrorEndsTheRun) {
  unsigned char* otp_cursor = otp_buffer;
  unsigned char* image_cursor = image_buffer;
  struct Case {
    const char* file;
    std::function<void()> read;
  };
  const Case cases[] = {
      {"ramcode.rom",
       [&] { read_rom_block("ramcode.rom", 0, &otp_cursor, image_cursor, nullptr); }},
      {"memmap.format", [] { load_memory_variables(); }},
      {"../format/memblocks.format", [] { load_memory_variables(); }},
      {"sched.rom", [&] { read_sched_blocks("sched.rom", 0, otp_cursor, image_cursor); }},
      {"program.lis", [&] { build_zcode_banks(image_buffer, 1, 1); }},
      {"zcode.rom", [&] { build_zcode_banks(image_buffer, 1, 1); }},
      {"test.blk",
       [] {
         unsigned char block[16] = {};
         read_test_block("test.blk", block);
       }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(symlink("/proc/self/mem", c.file), 0) << c.file;
    forget_run_files();
    otp_cursor = otp_buffer;
    image_cursor = image_buffer;
    EXPECT_EQ(refusal_of(c.read), std::string("cannot read file ") + c.file + "\n");
    std::remove(c.file);
  }
}

// A folder named as the test block file of -t opens and fails on its first
// read (EISDIR): a read error, not a block of zeros.
TEST_F(ImageRunFiles, AFolderAsTheTestBlockFileIsAReadError) {
  ASSERT_EQ(mkdir("blocks", 0755), 0);
  EXPECT_EQ(refusal_of([] {
              unsigned char block[16] = {};
              read_test_block("blocks", block);
            }),
            "cannot read file blocks\n");
}

TEST_F(ImageRunFiles, AnOutputOverAnInputIsRefusedBeforeItIsEmptied) {
  WriteFile("ramcode.rom", "12345678\r\n");
  ASSERT_EQ(symlink("ramcode.rom", "otp.dat"), 0);
  ASSERT_EQ(link("ramcode.rom", "hard.dat"), 0);
  read_input("ramcode.rom");
  EXPECT_EQ(refusal_of([] { write_output("otp.dat"); }),
            "otp.dat is the same file as ramcode.rom, exit.\n");
  EXPECT_EQ(refusal_of([] { write_output("hard.dat"); }),
            "hard.dat is the same file as ramcode.rom, exit.\n");
  EXPECT_EQ(ReadBytes("ramcode.rom"), "12345678\r\n");
  // Another file, and a link to a device, are written as they are.
  EXPECT_EQ(refusal_of([] { EXPECT_TRUE(write_output("eeprom.dat")); }), "");
  commit_outputs();
  EXPECT_EQ(ReadBytes("eeprom.dat"), "5a\r\n");
  ASSERT_EQ(symlink("/dev/null", "flash.dat"), 0);
  ASSERT_EQ(symlink("/dev/null", "fwram.rom"), 0);
  read_input("fwram.rom");
  EXPECT_EQ(refusal_of([] { EXPECT_TRUE(write_output("flash.dat")); }), "");
}

TEST_F(ImageRunFiles, AnInputThatIsAnOutputIsRefusedWhenOpened) {
  WriteFile("fwram.rom", "12345678\r\n");
  ASSERT_EQ(symlink("fwram.rom", "otp.dat"), 0);
  EXPECT_TRUE(write_output("otp.dat"));
  EXPECT_EQ(refusal_of([] { read_input("fwram.rom"); }),
            "otp.dat is the same file as fwram.rom, exit.\n");
  EXPECT_EQ(ReadBytes("fwram.rom"), "12345678\r\n");
}

// A link to a file that is not there yet creates nothing before the run
// commits: the input it leads to is still missing, and nothing is lost.
TEST_F(ImageRunFiles, AnOutputLinkedToAMissingInputCreatesItOnlyAtTheEnd) {
  ASSERT_EQ(symlink("out.rom", "otp.dat"), 0);
  EXPECT_TRUE(write_output("otp.dat"));
  platform::WindowReader in("out.rom");
  EXPECT_FALSE(in.IsOpen());
  commit_outputs();
  EXPECT_EQ(ReadBytes("out.rom"), "5a\r\n");
  EXPECT_EQ(ReadBytes("otp.dat"), "5a\r\n");  // still a link
}

// Inputs read after the first output are guarded by name from the start.
TEST_F(ImageRunFiles, LaterInputsAreKeptFromEarlierOutputs) {
  struct Case {
    const char* how;
    int bank_mode;
    ImageKind image_kind;
    bool program_lis;
    const char* target;
    bool refused;
  };
  const Case cases[] = {
      {"-z: out.rom", 1, kEepromImage, true, "out.rom", true},
      {"-f: out.rom", 0, kFlashImage, false, "out.rom", true},
      {"no -z or -f: out.rom is not read", 0, kEepromImage, false, "out.rom", false},
      {"-z: program.lis", 1, kEepromImage, true, "program.lis", true},
      {"-z: zcode.rom read without program.lis", 1, kEepromImage, false, "zcode.rom", true},
      {"-z: zcode.rom written from program.lis", 1, kEepromImage, true, "zcode.rom", false},
  };
  for (const Case& c : cases) {
    for (const char* name : {"out.rom", "program.lis", "zcode.rom", "otp.dat"}) std::remove(name);
    WriteFile(c.target, "kept\r\n");
    if (c.program_lis && std::string(c.target) != "program.lis") WriteFile("program.lis", "");
    ASSERT_EQ(symlink(c.target, "otp.dat"), 0);
    forget_run_files();
    Settings settings;
    settings.bank_mode = c.bank_mode;
    settings.image_kind = c.image_kind;
    expect_later_inputs(settings);
    const std::string refusal = refusal_of([] {
      write_output("otp.dat");
      commit_outputs();
    });
    EXPECT_EQ(refusal,
              c.refused ? std::string("otp.dat is the same file as ") + c.target + ", exit.\n" : "")
        << c.how;
    EXPECT_EQ(ReadBytes(c.target), c.refused ? "kept\r\n" : "5a\r\n") << c.how;
  }
}

}  // namespace
