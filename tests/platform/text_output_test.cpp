#include "text_output.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch_dir.h"
#include "test_files.h"

namespace {

TEST(TextOutput, EveryLineEndReachesTheDiskAsCrLf) {
  ScratchDir dir;
  platform::TextOutput out;
  ASSERT_TRUE(out.Adopt(CreateForWriting(dir.path("a.txt"))));
  out.Write("one\ntwo\n\nlast");
  out.Put('\n');
  out.Put('x');
  out.PutLineEnd();
  char* end = out.Space(8);
  end[0] = 'y';
  out.Commit(platform::TextOutput::PutLineEnd(end + 1));
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(ReadBytes(dir.path("a.txt")), "one\r\ntwo\r\n\r\nlast\r\nx\r\ny\r\n");
}

// More than a buffer's worth, in pieces that straddle its end.
TEST(TextOutput, LongOutputCrossesBufferBoundariesWhole) {
  ScratchDir dir;
  platform::TextOutput out;
  ASSERT_TRUE(out.Adopt(CreateForWriting(dir.path("big.txt"))));
  std::string expected;
  for (int i = 0; i < 30000; ++i) {
    const std::string line = "line " + std::to_string(i);
    out.Write((line + "\n").c_str());
    expected += line + "\r\n";
  }
  const char record[] = {'0', '1', '\r', '\n'};
  ASSERT_TRUE(out.WriteRepeated(record, sizeof record, 50000));
  for (int i = 0; i < 50000; ++i) expected += "01\r\n";
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(ReadBytes(dir.path("big.txt")), expected);
}

TEST(TextOutput, CreatingInAMissingFolderFails) {
  ScratchDir dir;
  platform::TextOutput out;
  EXPECT_FALSE(out.Adopt(CreateForWriting(dir.path("no/such.txt"))));
  EXPECT_FALSE(out.Close());
}

// /dev/full takes nothing: the failure shows at the latest when the file
// is closed, and repeated blocks stop at once.
TEST(TextOutput, AFailedWriteIsReported) {
  platform::TextOutput out;
  ASSERT_TRUE(out.Adopt(CreateForWriting("/dev/full")));
  const char record[] = {'0', '\r', '\n'};
  EXPECT_FALSE(out.WriteRepeated(record, sizeof record, 1u << 30));
  EXPECT_FALSE(out.good());
  EXPECT_FALSE(out.Close());
}

}  // namespace
