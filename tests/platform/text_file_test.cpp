#include "text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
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

// The standard stream, closed before the start, is /dev/null afterwards, so
// that the next file opened takes a number above 2.
bool NullStreamBelowNextFile(int stream) {
  struct stat opened;
  struct stat null;
  if (fstat(stream, &opened) != 0 || stat("/dev/null", &null) != 0) return false;
  const int next = open("/dev/null", O_RDONLY);
  return S_ISCHR(opened.st_mode) && opened.st_rdev == null.st_rdev && next > STDERR_FILENO;
}

TEST(ConsoleDeathTest, AStreamClosedAtTheStartIsOpenedOnDevNull) {
  struct Case {
    int closed;
    int code;  // 3: a console that cannot be written, 4: not
  };
  // Standard input is never read: closed, it fails nothing.
  const Case cases[] = {{STDIN_FILENO, 4}, {STDOUT_FILENO, 3}, {STDERR_FILENO, 3}};
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          close(c.closed);
          if (!platform::open_closed_standard_streams()) std::_Exit(1);
          if (!NullStreamBelowNextFile(c.closed)) std::_Exit(2);
          std::_Exit(platform::console_write_failed() ? 3 : 4);
        },
        ::testing::ExitedWithCode(c.code), "")
        << "closed " << c.closed;
  }
  EXPECT_EXIT(
      {
        if (!platform::open_closed_standard_streams()) std::_Exit(1);
        std::_Exit(platform::console_write_failed() ? 3 : 4);
      },
      ::testing::ExitedWithCode(4), "")
      << "none closed";
}

TEST(ConsoleDeathTest, NoDevNullForAClosedStreamIsAFailure) {
  EXPECT_EXIT(
      {
        close(STDOUT_FILENO);
        // No descriptor from 1 up can be opened.
        struct rlimit one;
        one.rlim_cur = one.rlim_max = 1;
        setrlimit(RLIMIT_NOFILE, &one);
        std::_Exit(platform::open_closed_standard_streams() ? 4 : 3);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
