#include "hex_line_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "output_guard.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

// The lines as "%02x\n" per byte and "%08x\n" per big-endian word give
// them, with CR LF line ends.
std::string ByteLinesOf(const std::vector<unsigned char>& bytes) {
  std::string text;
  char line[8];
  for (unsigned char b : bytes) {
    std::snprintf(line, sizeof line, "%02x\r\n", b);
    text += line;
  }
  return text;
}

std::string WordLinesOf(const std::vector<unsigned char>& bytes) {
  std::string text;
  char line[16];
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    const unsigned word = (unsigned{bytes[i]} << 24) | (unsigned{bytes[i + 1]} << 16) |
                          (unsigned{bytes[i + 2]} << 8) | bytes[i + 3];
    std::snprintf(line, sizeof line, "%08x\r\n", word);
    text += line;
  }
  return text;
}

// Opened and emptied, as a run opens its outputs.
bool Create(platform::HexLineFile& out, const std::string& path) {
  platform::RunFiles files;
  return out.Adopt(platform::OpenGuardedOutput(files, path.c_str(), {}).descriptor);
}

// Sizes around the buffer's end (65536 bytes hold 16384 byte lines), every
// byte value in each, and nothing at all.
TEST(HexLineFile, ByteLinesOfEveryValueAcrossBufferEnds) {
  ScratchDir dir;
  const std::string path = dir.path("image.dat");
  for (size_t count : {0, 1, 255, 256, 16383, 16384, 16385, 40000}) {
    std::vector<unsigned char> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 256);
    platform::HexLineFile out;
    ASSERT_TRUE(Create(out, path));
    out.PutByteLines(bytes.data(), count);
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(ReadBytes(path), ByteLinesOf(bytes)) << count;
  }
}

// What the file held before the run is gone, the new lines stand from its
// start.
TEST(HexLineFile, WritesOverTheFileItTakesOver) {
  ScratchDir dir;
  const std::string path = dir.path("otp.dat");
  WriteFile(path, std::string(1000, 'x'));
  platform::HexLineFile out;
  ASSERT_TRUE(Create(out, path));
  const unsigned char bytes[] = {0x12};
  out.PutByteLines(bytes, 1);
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(ReadBytes(path), "12\r\n");
}

TEST(HexLineFile, FailedWriteIsReportedAtClose) {
  platform::HexLineFile out;
  ASSERT_TRUE(Create(out, "/dev/full"));  // a device needs no emptying
  const std::vector<unsigned char> bytes(100000, 0x5A);
  out.PutByteLines(bytes.data(), bytes.size());
  EXPECT_FALSE(out.Close());
}

TEST(HexLineFile, WordLinesAndByteLinesInOneFile) {
  ScratchDir dir;
  const std::string path = dir.path("zcode.rom");
  // Beyond one buffer of word lines, and a rest of three bytes that is left out.
  std::vector<unsigned char> words(4 * 7000 + 3);
  for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<unsigned char>(i * 13 + 5);
  platform::HexLineFile out;
  ASSERT_TRUE(Create(out, path));
  out.PutWordLines(words.data(), words.size());
  const unsigned char tail[] = {0xF0, 0x0F};
  out.PutByteLines(tail, 2);
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(ReadBytes(path), WordLinesOf(words) + "f0\r\n0f\r\n");
  EXPECT_FALSE(out.Close());  // no file any more
}

TEST(HexLineFile, CannotCreateInAMissingDirectory) {
  ScratchDir dir;
  platform::HexLineFile out;
  EXPECT_FALSE(Create(out, dir.path("none/zcode.rom")));
  const unsigned char bytes[] = {1, 2, 3, 4};
  out.PutWordLines(bytes, 4);  // nothing to write to, nothing happens
  EXPECT_FALSE(out.Close());
}

}  // namespace
