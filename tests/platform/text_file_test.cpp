#include "text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>

#include "console.h"
#include "print_text.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

TEST(TextFile, WritesEveryLineEndAsCrLf) {
  ScratchDir dir;
  platform::TextFile out;
  out.open_unemptied(dir.path("a.txt").c_str());
  ASSERT_TRUE(out.is_open());
  out << "one\ntwo\n\nlast" << std::hex << 0xab << '\n' << std::string(40000, '\n');
  out.close();
  EXPECT_FALSE(out.fail());
  // The line ends fill more than one chunk of the buffer's writes.
  std::string expected = "one\r\ntwo\r\n\r\nlastab\r\n";
  for (int i = 0; i < 40000; ++i) expected += "\r\n";
  EXPECT_EQ(ReadBytes(dir.path("a.txt")), expected);
}

TEST(TextFile, WriteToFullDeviceIsReportedAtClose) {
  platform::TextFile out;
  out.open_unemptied("/dev/full");
  ASSERT_TRUE(out.is_open());
  out << std::string(100000, 'a') << '\n';
  out.close();
  EXPECT_TRUE(out.fail());
}

TEST(TextFileUnemptied, KeepsTheFileUntilEmptied) {
  ScratchDir dir;
  const std::string path = dir.path("out.rom");
  WriteFile(path, "kept\r\n");
  {
    platform::TextFile out;
    out.open_unemptied(path.c_str());
    ASSERT_TRUE(out.is_open());
    EXPECT_GE(out.descriptor(), 0);
    EXPECT_EQ(ReadBytes(path), "kept\r\n");  // open, and nothing lost yet
    out.close();
  }
  EXPECT_EQ(ReadBytes(path), "kept\r\n");

  platform::TextFile out;
  out.open_unemptied(path.c_str());
  ASSERT_TRUE(out.empty());
  out << "new\n";
  out.close();
  EXPECT_FALSE(out.fail());
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_EQ(out.descriptor(), -1);

  // A missing file is created; a device needs no emptying.
  const std::string created = dir.path("created.rom");
  platform::TextFile fresh;
  fresh.open_unemptied(created.c_str());
  EXPECT_TRUE(fresh.is_open() && fresh.empty());
  fresh.close();
  EXPECT_EQ(ReadBytes(created), "");
  platform::TextFile device;
  device.open_unemptied("/dev/null");
  EXPECT_TRUE(device.is_open() && device.empty());

  platform::TextFile nowhere;
  nowhere.open_unemptied(dir.path("no/such/dir/x").c_str());
  EXPECT_FALSE(nowhere.is_open());
  EXPECT_TRUE(nowhere.fail());
}

// owner_only sets the mode of a file that the open creates; a file that is
// there keeps its mode.
TEST(TextFileUnemptied, OwnerOnlyCreatesTheFileForItsOwnerAlone) {
  ScratchDir dir;
  const UmaskGuard mask(022);
  const struct {
    const char* name;
    bool owner_only;
    bool exists;
    mode_t mode;
  } cases[] = {
      {"new", false, false, 0644},
      {"new_owner_only", true, false, 0600},
      {"there_owner_only", true, true, 0640},
  };
  for (const auto& c : cases) {
    const std::string path = dir.path(c.name);
    if (c.exists) {
      WriteFile(path, "x");
      ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    }
    platform::TextFile out;
    out.open_unemptied(path.c_str(), c.owner_only);
    ASSERT_TRUE(out.is_open()) << c.name;
    EXPECT_EQ(ModeOf(path), c.mode) << c.name;
  }
}

TEST(ConsoleDeathTest, AConsoleThatCannotBeWrittenIsReported) {
  struct Case {
    const char* device;
    int stream;
    int code;  // 3: reported as failed, 4: not
  };
  const Case cases[] = {
      {"/dev/null", STDOUT_FILENO, 4},
      {"/dev/full", STDOUT_FILENO, 3},
      {"/dev/full", STDERR_FILENO, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          const int device = open(c.device, O_WRONLY);
          dup2(device, c.stream);
          std::fputs("a line\n", c.stream == STDOUT_FILENO ? stdout : stderr);
          std::_Exit(platform::console_write_failed() ? 3 : 4);
        },
        ::testing::ExitedWithCode(c.code), "")
        << c.device << " on " << c.stream;
  }
}

}  // namespace
