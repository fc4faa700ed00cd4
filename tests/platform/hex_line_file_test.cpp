#include "hex_line_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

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

TEST(WriteByteLines, ByteLinesWithCrLf) {
  ScratchDir dir;
  const unsigned char bytes[] = {0x00, 0xAB, 0x7F};
  ASSERT_TRUE(platform::write_byte_lines(dir.path("out.dat").c_str(), bytes, 3));
  EXPECT_EQ(ReadAll(dir.path("out.dat")), "00\r\nab\r\n7f\r\n");
  EXPECT_FALSE(platform::write_byte_lines(dir.path("no/such/dir/out.dat").c_str(), bytes, 3));
}

// Sizes around the buffer's end (65536 bytes hold 16384 byte lines), every
// byte value in each, and nothing at all.
TEST(WriteByteLines, EveryByteValueAcrossBufferEnds) {
  ScratchDir dir;
  const std::string path = dir.path("image.dat");
  for (size_t count : {0, 1, 255, 256, 16383, 16384, 16385, 40000}) {
    std::vector<unsigned char> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 256);
    ASSERT_TRUE(platform::write_byte_lines(path.c_str(), bytes.data(), static_cast<int64_t>(count)));
    EXPECT_EQ(ReadAll(path), ByteLinesOf(bytes)) << count;
  }
}

TEST(WriteByteLines, ReplacesAnEarlierLongerFile) {
  ScratchDir dir;
  const std::string path = dir.path("otp.dat");
  std::ofstream(path) << std::string(1000, 'x');
  const unsigned char bytes[] = {0x12};
  ASSERT_TRUE(platform::write_byte_lines(path.c_str(), bytes, 1));
  EXPECT_EQ(ReadAll(path), "12\r\n");
}

TEST(WriteByteLines, FailedWriteIsReportedAndTheFileRemoved) {
  ScratchDir dir;
  const std::string path = dir.path("full.dat");
  std::filesystem::create_symlink("/dev/full", path);
  const std::vector<unsigned char> bytes(100000, 0x5A);
  EXPECT_FALSE(platform::write_byte_lines(path.c_str(), bytes.data(), 100000));
  EXPECT_FALSE(std::filesystem::is_symlink(path));
}

TEST(HexLineFile, WordLinesAndByteLinesInOneFile) {
  ScratchDir dir;
  const std::string path = dir.path("zcode.rom");
  // Beyond one buffer of word lines, and a rest of three bytes that is left out.
  std::vector<unsigned char> words(4 * 7000 + 3);
  for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<unsigned char>(i * 13 + 5);
  platform::HexLineFile out;
  ASSERT_TRUE(out.create(path.c_str()));
  out.put_word_lines(words.data(), words.size());
  const unsigned char tail[] = {0xF0, 0x0F};
  out.put_byte_lines(tail, 2);
  ASSERT_TRUE(out.close());
  EXPECT_EQ(ReadAll(path), WordLinesOf(words) + "f0\r\n0f\r\n");
  EXPECT_FALSE(out.close());  // no file any more
}

TEST(HexLineFile, CannotCreateInAMissingDirectory) {
  ScratchDir dir;
  platform::HexLineFile out;
  EXPECT_FALSE(out.create(dir.path("none/zcode.rom").c_str()));
  const unsigned char bytes[] = {1, 2, 3, 4};
  out.put_word_lines(bytes, 4);  // nothing to write to, nothing happens
  EXPECT_FALSE(out.close());
}

}  // namespace
