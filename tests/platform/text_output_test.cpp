#include "text_output.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch_dir.h"
#include "test_files.h"

namespace {

// A text as the intermediate code's writer puts it, character by character.
void PutText(platform::TextOutput& out, const std::string& text) {
  for (char c : text) out.Put(c);
}

// A line as the list writers put it: formatted into the buffer, then its
// line end.
void PutLine(platform::TextOutput& out, const std::string& text) {
  char* end = out.Space(text.size() + platform::kLineEndSize);
  text.copy(end, text.size());
  out.Commit(platform::TextOutput::PutLineEnd(end + text.size()));
}

TEST(TextOutput, EveryLineEndReachesTheDiskAsCrLf) {
  ScratchDir dir;
  platform::TextOutput out;
  ASSERT_TRUE(out.Adopt(CreateForWriting(dir.path("a.txt"))));
  PutText(out, "one\ntwo\n\nlast\nx");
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
    if (i % 2 == 0)
      PutText(out, line + "\n");
    else
      PutLine(out, line);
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
  EXPECT_FALSE(out.Good());
  EXPECT_FALSE(out.Close());
}

}  // namespace
