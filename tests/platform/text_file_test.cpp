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
  platform::TextFile out(dir.path("a.txt").c_str(), std::ios::out);
  ASSERT_TRUE(out.is_open());
  out << "one\ntwo\n\nlast";
  platform::print(out, "%02x\n", 0xab);
  out.close();
  EXPECT_FALSE(out.fail());
  EXPECT_EQ(ReadBytes(dir.path("a.txt")), "one\r\ntwo\r\n\r\nlastab\r\n");
}

TEST(TextFile, ReadsCrLfAndLfAlikeAndKeepsLoneCr) {
  struct Case {
    const char* raw;
    const char* text;
  } cases[] = {
      {"a\r\nb\r\n", "a\nb\n"}, {"a\nb\n", "a\nb\n"}, {"a\rb\r\r\n", "a\rb\r\n"}, {"\r", "\r"},
      {"x\r", "x\r"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    WriteFile(dir.path("in.txt"), c.raw);
    platform::TextFile in(dir.path("in.txt").c_str(), std::ios::in);
    ASSERT_TRUE(in.is_open());
    std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text, c.text) << "raw " << c.raw;
  }
}

TEST(TextFile, CrLfSplitAcrossReadChunksIsOneLineEnd) {
  ScratchDir dir;
  std::string raw(16383, 'x');
  raw += "\r\ny";
  WriteFile(dir.path("big.txt"), raw);
  platform::TextFile in(dir.path("big.txt").c_str(), std::ios::in);
  std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(text, std::string(16383, 'x') + "\ny");
}

TEST(TextFile, GetlineAndSeekByDiskOffset) {
  ScratchDir dir;
  WriteFile(dir.path("r.txt"), "0101\r\n1111\r\n0000\r\n");
  platform::TextFile in(dir.path("r.txt").c_str(), std::ios::in);
  in.seekg(6);
  char line[8];
  in.getline(line, sizeof line);
  EXPECT_STREQ(line, "1111");
  in.seekg(12);
  in.getline(line, sizeof line);
  EXPECT_STREQ(line, "0000");
  in.getline(line, sizeof line);
  EXPECT_TRUE(in.fail());
}

// After a seek the stream reads a short piece first and whole buffers after
// it; the text must come out the same wherever the pieces end.
TEST(TextFile, ReadingOnAfterASeekGivesTheSameText) {
  ScratchDir dir;
  std::string raw(126, 'a');
  raw += "\r\n\r\n" + std::string(20000, 'b') + "\r\nc\rd\r\n";
  WriteFile(dir.path("s.txt"), raw);
  platform::TextFile in(dir.path("s.txt").c_str(), std::ios::in);
  for (size_t start : {0, 1, 2, 125, 126, 127, 128, 129, 10000}) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(start));
    const std::string rest(std::istreambuf_iterator<char>(in), {});
    std::string expected = raw.substr(start);
    for (size_t at; (at = expected.find("\r\n")) != std::string::npos;)
      expected.replace(at, 2, "\n");
    EXPECT_EQ(rest, expected) << "from " << start;
  }
}

TEST(TextFile, SeeksFromRecordToRecordInAnyOrder) {
  ScratchDir dir;
  const int records = 2000;
  auto record = [](int n) {
    std::string digits;
    for (int bit = 31; bit >= 0; --bit)
      digits += static_cast<char>('0' + ((n * 2654435761u) >> bit & 1));
    return digits;
  };
  {
    platform::TextFile out(dir.path("u.rom").c_str(), std::ios::out);
    for (int n = 0; n < records; ++n) out << record(n) << '\n';
    out.close();
    ASSERT_FALSE(out.fail());
  }
  platform::TextFile in(dir.path("u.rom").c_str(), std::ios::in);
  char piece[34];
  for (int step : {1, 7, 1999}) {  // forwards, by strides, backwards
    for (int i = 0, n = 0; i < records; ++i, n = (n + step) % records) {
      in.seekg(static_cast<std::streamoff>(n) * 34);
      ASSERT_TRUE(platform::read_piece(in, piece, sizeof piece)) << n;
      ASSERT_EQ(piece, record(n) + "\n") << n;
    }
  }
  in.seekg(static_cast<std::streamoff>(records) * 34);
  EXPECT_FALSE(platform::read_piece(in, piece, sizeof piece));
}

TEST(TextFile, MissingFileFailsToOpenForReading) {
  ScratchDir dir;
  platform::TextFile in(dir.path("none.txt").c_str(), std::ios::in);
  EXPECT_FALSE(in.is_open());
  EXPECT_TRUE(in.fail());
  platform::TextFile both(dir.path("none.txt").c_str(), std::ios::in | std::ios::out);
  EXPECT_FALSE(both.is_open());
}

TEST(TextFile, WriteToFullDeviceIsReportedAtClose) {
  platform::TextFile out("/dev/full", std::ios::out);
  ASSERT_TRUE(out.is_open());
  out << std::string(100000, 'a') << '\n';
  out.close();
  EXPECT_TRUE(out.fail());
}

TEST(ReadPiece, CutsLongLinesAndKeepsTheLineEnd) {
  ScratchDir dir;
  WriteFile(dir.path("p.txt"), "0123456789abc\r\nxy\r\nz");
  platform::TextFile in(dir.path("p.txt").c_str(), std::ios::in);
  char piece[10];
  const char* expected[] = {"012345678", "9abc\n", "xy\n", "z"};
  for (const char* e : expected) {
    ASSERT_TRUE(platform::read_piece(in, piece, sizeof piece));
    EXPECT_STREQ(piece, e);
  }
  EXPECT_FALSE(platform::read_piece(in, piece, sizeof piece));
  EXPECT_STREQ(piece, "");
}

// A directory opens for reading on this platform, but no read of it
// succeeds: the reader learns that it met no end of file.
TEST(TextFile, ReadThatFailsIsToldFromTheEndOfFile) {
  ScratchDir dir;
  WriteFile(dir.path("in.txt"), "a\r\nb");
  std::filesystem::create_directory(dir.path("folder"));
  const struct {
    const char* name;
    bool read_failed;
  } cases[] = {{"in.txt", false}, {"folder", true}};
  for (const auto& c : cases) {
    platform::TextFile in(dir.path(c.name).c_str(), std::ios::in);
    if (!in.is_open()) {
      EXPECT_TRUE(c.read_failed) << c.name;
      continue;
    }
    EXPECT_FALSE(in.read_failed()) << c.name;
    char piece[16];
    while (platform::read_piece(in, piece, sizeof piece)) {
    }
    EXPECT_EQ(in.read_failed(), c.read_failed) << c.name;
  }
}

// The log is written through a descriptor that the output guard opened.
TEST(TextFileAdopt, WritesThroughTheDescriptorItTakesOver) {
  ScratchDir dir;
  const std::string path = dir.path("prog.log");
  platform::TextFile out;
  out.adopt(CreateForWriting(path));
  ASSERT_TRUE(out.is_open());
  EXPECT_GE(out.descriptor(), 0);
  out << "new\n";
  out.close();
  EXPECT_FALSE(out.fail());
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_EQ(out.descriptor(), -1);

  // Nothing to take over: the stream fails, as an open that fails.
  platform::TextFile nothing;
  nothing.adopt(-1);
  EXPECT_FALSE(nothing.is_open());
  EXPECT_TRUE(nothing.fail());
}

TEST(TextFileRead, AFailedReadIsNoEndOfFile) {
  ScratchDir dir;
  WriteFile(dir.path("in.txt"), "a\r\nb");
  platform::TextFile in(dir.path("in.txt").c_str(), std::ios::in);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a\nb");
  EXPECT_FALSE(in.read_failed());

  // Reading address 0 of the process's own memory fails with an I/O error.
  platform::TextFile broken("/proc/self/mem", std::ios::in);
  if (!broken.is_open()) GTEST_SKIP() << "no /proc/self/mem";
  char piece[16];
  EXPECT_FALSE(platform::read_piece(broken, piece, sizeof piece));
  EXPECT_TRUE(broken.read_failed());
}

TEST(TextFileRead, InputsAreOpenedForReadingOnly) {
  ScratchDir dir;
  const std::string path = dir.path("in.txt");
  WriteFile(path, "a\n");
  platform::TextFile in(path.c_str(), std::ios::in);
  ASSERT_TRUE(in.is_open());
  EXPECT_EQ(fcntl(in.descriptor(), F_GETFL) & O_ACCMODE, O_RDONLY);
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
