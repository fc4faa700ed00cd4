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
#include "scratch_dir.h"
#include "test_files.h"

namespace {

TEST(TextFile, WritesEveryLineEndAsCrLf) {
  ScratchDir dir;
  platform::TextFile out;
  out.Adopt(CreateForWriting(dir.path("a.txt")));
  ASSERT_TRUE(out.IsOpen());
  out << "one\ntwo\n\nlast" << std::hex << 0xab << '\n' << std::string(40000, '\n');
  out.Close();
  EXPECT_FALSE(out.fail());
  // The line ends fill more than one chunk of the buffer's writes.
  std::string expected = "one\r\ntwo\r\n\r\nlastab\r\n";
  for (int i = 0; i < 40000; ++i) expected += "\r\n";
  EXPECT_EQ(ReadBytes(dir.path("a.txt")), expected);
}

TEST(TextFile, WriteToFullDeviceIsReportedAtClose) {
  platform::TextFile out;
  out.Adopt(open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(out.IsOpen());
  out << std::string(100000, 'a') << '\n';
  out.Close();
  EXPECT_TRUE(out.fail());
}

// The log is written through a descriptor that the output guard opened.
TEST(TextFileAdopt, WritesThroughTheDescriptorItTakesOver) {
  ScratchDir dir;
  const std::string path = dir.path("prog.log");
  platform::TextFile out;
  out.Adopt(CreateForWriting(path));
  ASSERT_TRUE(out.IsOpen());
  out << "new\n";
  out.Close();
  EXPECT_FALSE(out.fail());
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_FALSE(out.IsOpen());

  // Nothing to take over: the stream fails, as an open that fails.
  platform::TextFile nothing;
  nothing.Adopt(-1);
  EXPECT_FALSE(nothing.IsOpen());
  EXPECT_TRUE(nothing.fail());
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
