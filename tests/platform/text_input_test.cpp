#include "text_input.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "scratch_dir.h"
#include "test_files.h"

namespace {

// Every line up to the first empty one at the end of the file, each as its
// text and how it ended: '.' a line end, '+' a piece, '$' the end of file.
std::vector<std::string> Lines(platform::TextInput& input, size_t maxLength) {
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) {
    const platform::TextInput::Line line = input.NextLine(maxLength);
    EXPECT_EQ(line.text[line.length], '\0');
    const char end = line.end == platform::TextInput::kLineEnd ? '.'
                     : line.end == platform::TextInput::kPiece ? '+'
                                                                : '$';
    lines.push_back(std::string(line.text, line.length) + end);
    if (line.end == platform::TextInput::kEndOfFile) break;
  }
  return lines;
}

using Strings = std::vector<std::string>;

TEST(TextInput, LinesEndAtCrLfAndLfAndKeepALoneCr) {
  struct Case {
    const char* name;
    std::string raw;
    size_t maxLength;
    Strings lines;
  };
  const Case cases[] = {
      {"empty file", "", 8, {"$"}},
      {"LF and CR LF alike", "a\r\nb\nc", 8, {"a.", "b.", "c$"}},
      {"last line end gives an empty last line", "a\n", 8, {"a.", "$"}},
      {"a lone CR is a character", "a\rb\r\r\n\r", 8, {"a\rb\r.", "\r$"}},
      {"a NUL is a character", std::string("a\0b\n", 4), 8, {std::string("a\0b.", 4), "$"}},
      {"pieces of a long line", "abcdefgh\n", 3, {"abc+", "def+", "gh.", "$"}},
      {"a line end right behind a full piece", "abc\ndef\r\nx", 3, {"abc.", "def.", "x$"}},
      {"a full piece at the end of the file", "abcdef", 3, {"abc+", "def$"}},
      {"a CR behind a full piece without LF", "abc\rd", 3, {"abc+", "\rd$"}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    WriteFile(dir.path("in.txt"), c.raw);
    platform::TextInput input;
    ASSERT_EQ(input.Load(dir.path("in.txt").c_str()), platform::TextInput::kLoaded) << c.name;
    EXPECT_EQ(Lines(input, c.maxLength), c.lines) << c.name;
    EXPECT_TRUE(input.AtEnd()) << c.name;
    // Every later line is empty and at the end of the file.
    const platform::TextInput::Line after = input.NextLine(c.maxLength);
    EXPECT_EQ(after.length, 0u) << c.name;
    EXPECT_EQ(after.end, platform::TextInput::kEndOfFile) << c.name;
  }
}

TEST(TextInput, AFullPieceOfALongLineIsTerminatedOnlyUntilTheNextLine) {
  ScratchDir dir;
  WriteFile(dir.path("in.txt"), "abcdef\n");
  platform::TextInput input;
  ASSERT_EQ(input.Load(dir.path("in.txt").c_str()), platform::TextInput::kLoaded);
  EXPECT_STREQ(input.NextLine(4).text, "abcd");
  EXPECT_STREQ(input.NextLine(4).text, "ef");  // the 'e' under the terminator is back
}

TEST(TextInput, MissingFilesAndDirectoriesCannotBeOpened) {
  ScratchDir dir;
  platform::TextInput input;
  EXPECT_EQ(input.Load(dir.path("absent").c_str()), platform::TextInput::kCannotOpen);
  EXPECT_EQ(input.Load(dir.root().c_str()), platform::TextInput::kCannotOpen);
}

// A pipe has no size: it is read to its end all the same.
TEST(TextInput, AFifoIsReadToItsEnd) {
  ScratchDir dir;
  const std::string path = dir.path("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const std::string line(100000, 'x');
  std::thread writer([&] { std::ofstream(path, std::ios::binary) << line << "\r\nend"; });
  platform::TextInput input;
  const platform::TextInput::Status status = input.Load(path.c_str());
  writer.join();
  ASSERT_EQ(status, platform::TextInput::kLoaded);
  EXPECT_EQ(input.NextLine(200000).length, line.size());
  EXPECT_STREQ(input.NextLine(10).text, "end");
}

// A read that fails is told apart from the end of the file: /proc/self/mem
// fails its first read, at offset 0, where nothing is mapped.
TEST(TextInput, AReadErrorIsNoEndOfFile) {
  platform::TextInput input;
  EXPECT_EQ(input.Load("/proc/self/mem"), platform::TextInput::kReadError);
}

}  // namespace
