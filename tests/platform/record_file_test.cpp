/*
 * Reads byte ranges at offsets through RecordFile: reads may jump back and forth across its
 * windows, a range past the end comes back short, and a read that gets nothing leaves the file
 * failed.
 */
#include "record_file.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch_dir.h"
#include "test_files.h"

namespace {

// An empty string stands for a null bytes pointer, so failed reads compare as empty.
std::string At(platform::RecordFile& file, uint64_t offset, size_t size) {
  const char* bytes = nullptr;
  const size_t got = file.Read(offset, size, &bytes);
  return std::string(bytes != nullptr ? bytes : "", got);
}

TEST(RecordFile, ReadsAtOffsetsInAnyOrderAcrossWindows) {
  ScratchDir dir;
  std::string content;
  // Each number has six digits, so record i starts at byte 6*i and the file is 120000 bytes.
  for (int i = 0; i < 20000; ++i) content += std::to_string(100000 + i);  // 6 bytes each
  WriteFile(dir.path("r"), content);
  platform::RecordFile file;
  ASSERT_TRUE(file.Open(dir.path("r").c_str()));
  for (int i : {5, 4, 19999, 0, 12000, 12001, 11999})
    EXPECT_EQ(At(file, 6u * i, 6), std::to_string(100000 + i));
  // Offset 119997 leaves three bytes, the end of 119999.
  EXPECT_EQ(At(file, content.size() - 3, 6), "999");  // short at the end
}

// As a stream: a read that finds nothing fails the file for good.
TEST(RecordFile, AReadBeyondTheEndFailsEveryLaterRead) {
  ScratchDir dir;
  WriteFile(dir.path("r"), "abcdef");
  platform::RecordFile file;
  ASSERT_TRUE(file.Open(dir.path("r").c_str()));
  EXPECT_EQ(At(file, 2, 2), "cd");
  EXPECT_EQ(At(file, 6, 2), "");
  EXPECT_EQ(At(file, 0, 2), "");
  platform::RecordFile absent;
  EXPECT_FALSE(absent.Open(dir.path("none").c_str()));
  EXPECT_EQ(At(absent, 0, 2), "");
}

}  // namespace
