// Lines on either side of each reader's piece length, through the readers of
// romsmith: a line that fits its piece is read whole; of a longer one the
// first piece alone is read, and the rest never comes as a line of its own;
// a sched.rom line that does not fit and is not inside a comment ends the
// run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "blocks.h"
#include "crc16.h"
#include "exit_codes.h"
#include "image_buffers.h"
#include "memory_variables.h"
#include "options.h"
#include "rom_block.h"
#include "sched_blocks.h"
#include "work_dir_fixture.h"
#include "zcode.h"

namespace {

using namespace std::string_literals;

const char* const kLineEnds[] = {"\n", "\r\n"};

// Eight digits behind zeros, length characters in all.
std::string DigitLine(size_t length) { return std::string(length - 8, '0') + "1234567f"; }

Bytes BigEndian(uint32_t word) {
  return {static_cast<unsigned char>(word >> 24), static_cast<unsigned char>(word >> 16),
          static_cast<unsigned char>(word >> 8), static_cast<unsigned char>(word)};
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The rows of a reader of 99-character pieces: the line's length and the
// word its digits give.
struct WordRow {
  size_t length;
  uint32_t word;
};
const WordRow kWordRows[] = {
    {98, 0x1234567F},
    {99, 0x1234567F},   // its line end alone is passed over
    {100, 0x01234567},  // the last digit is not read
};

class LineLengths : public WorkDirTest {
 protected:
  void SetUp() override {
    WorkDirTest::SetUp();
    std::memset(image_buffer, 0, 0x30000);
  }
};

TEST_F(LineLengths, RomWordFiles) {
  for (const WordRow& row : kWordRows) {
    for (const char* end : kLineEnds) {
      SCOPED_TRACE(std::to_string(row.length) + (end[0] == '\r' ? " CR LF" : " LF"));
      forget_run_files();
      WriteFile("fwram.rom", DigitLine(row.length) + end + "ab" + end);
      unsigned char* cursor = image_buffer;
      read_rom_block("fwram.rom", 0, nullptr, cursor, nullptr);
      Bytes expected = {0xAA, 0x55, 0x07, 0x00};
      expected = expected + BigEndian(row.word) + Bytes{0xAB};
      const int crc = Crc16Bytes(0xFFFF, expected.data() + 4, 5);
      expected.push_back(static_cast<unsigned char>(crc >> 8));
      expected.push_back(static_cast<unsigned char>(crc & 0xFF));
      EXPECT_EQ(Bytes(image_buffer, cursor), expected);
    }
  }
}

TEST_F(LineLengths, ZcodeRomReadBack) {
  for (const WordRow& row : kWordRows) {
    for (const char* end : kLineEnds) {
      SCOPED_TRACE(std::to_string(row.length) + (end[0] == '\r' ? " CR LF" : " LF"));
      forget_run_files();
      WriteFile("zcode.rom", DigitLine(row.length) + end + "ab" + end);
      unsigned char* const cursor = build_zcode_banks(image_buffer, 1, 0);
      EXPECT_EQ(Bytes(image_buffer, cursor), BigEndian(row.word) + BigEndian(0xAB));
    }
  }
}

TEST_F(LineLengths, ProgramListing) {
  for (const size_t length : {98, 99, 100}) {
    for (const char* end : kLineEnds) {
      SCOPED_TRACE(std::to_string(length) + (end[0] == '\r' ? " CR LF" : " LF"));
      forget_run_files();
      WriteFile("program.lis", "10001 aaaaaaaa " + std::string(length - 15, 'x') + end +
                                   "10002 bbbbbbbb nop" + end);
      testing::internal::CaptureStdout();
      unsigned char* const cursor = build_zcode_banks(image_buffer, 1, 0);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "max=0\n");
      ASSERT_EQ(cursor - image_buffer, 64 * 4);
      EXPECT_EQ(Bytes(image_buffer, image_buffer + 12),
                BigEndian(0x20200040) + BigEndian(0xAAAAAAAA) + BigEndian(0xBBBBBBBB));
      EXPECT_EQ(Bytes(image_buffer + 12, cursor), Bytes(61 * 4, 0));
    }
  }
}

// The name ends at the comment; a rest taken as a line would make an entry
// of an empty name.
TEST_F(LineLengths, MemoryVariableFiles) {
  for (const size_t length : {98, 99, 100}) {
    for (const char* end : kLineEnds) {
      for (const bool memblocks : {false, true}) {
        SCOPED_TRACE(std::to_string(length) + (end[0] == '\r' ? " CR LF " : " LF ") +
                     (memblocks ? "memblocks.format" : "memmap.format"));
        const std::string text =
            "0x1000 mem_a//" + std::string(length - 14, 'x') + end + "0x2000 mem_b" + end;
        write_memmap(memblocks ? "" : text);
        write_memblocks(memblocks ? text : "");
        load_memory_variables();
        char a[] = "mem_a", b[] = "mem_b", empty[] = "";
        EXPECT_EQ(find_memory_variable(a), 0x1000);
        EXPECT_EQ(find_memory_variable(b), 0x2000);
        EXPECT_EQ(find_memory_variable(empty), -1);
      }
    }
  }
}

// The NULs end the line's text for its pairs; the "22" behind them, and a
// rest taken as a line, would give bytes.
TEST_F(LineLengths, TestBlockFile) {
  for (const size_t length : {1022, 1023, 1024}) {
    for (const char* end : kLineEnds) {
      SCOPED_TRACE(std::to_string(length) + (end[0] == '\r' ? " CR LF" : " LF"));
      WriteFile("block", "11" + std::string(length - 4, '\0') + "22" + end + "33" + end);
      unsigned char block[kAesBlockSize];
      std::memset(block, 0, sizeof block);
      read_test_block("block", block);
      Bytes expected(kAesBlockSize, 0);
      expected[0] = 0x11;
      expected[1] = 0x33;
      EXPECT_EQ(Bytes(block, block + kAesBlockSize), expected);
    }
  }
}

class SchedLineLengths : public LineLengths {
 protected:
  void SetUp() override {
    LineLengths::SetUp();
    write_memmap("0x1000 mem_a\n");
    eeprom_data_block_count = 0;
    otp_data_block_count = 0;
  }

  Bytes Read(const std::string& sched) {
    WriteFile("sched.rom", sched);
    unsigned char* otp_cursor = otp_buffer;
    unsigned char* image_cursor = image_buffer;
    read_sched_blocks("sched.rom", 0, otp_cursor, image_cursor);
    return Bytes(image_buffer, image_cursor);
  }
};

Bytes DataBlock(const Bytes& data) {
  const auto length = static_cast<unsigned char>(data.size() & 0xFF);
  const auto high = static_cast<unsigned char>(data.size() >> 8);
  return Bytes{0xAA, 0x55, length, high, 0x00, 0x10} + data;
}

TEST_F(SchedLineLengths, LinesThatFitAPieceAreReadWhole) {
  for (const char* end : kLineEnds) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    EXPECT_EQ(Read("mem_a:"s + end + std::string(9998, '1') + end + "22" + end),
              DataBlock(Bytes(4999, 0x11) + Bytes{0x22}));
    // The single digit at the end pairs with the end of its piece.
    EXPECT_EQ(Read("mem_a:"s + end + std::string(9999, '1') + end + "22" + end),
              DataBlock(Bytes(4999, 0x11) + Bytes{0x10, 0x22}));
  }
}

// Lines between a comment's opening and closing lines are skipped, whatever
// their length; the closing line of just "*/" gives one zero byte.
TEST_F(SchedLineLengths, LongLinesInsideACommentAreSkipped) {
  for (const size_t length : {9998, 9999, 10000, 30000}) {
    for (const char* end : kLineEnds) {
      SCOPED_TRACE(std::to_string(length) + (end[0] == '\r' ? " CR LF" : " LF"));
      EXPECT_EQ(Read("mem_a:"s + end + "11" + end + "/*" + end + std::string(length, '3') + end +
                     "*/" + end + "22" + end),
                DataBlock({0x11, 0x00, 0x22}));
      // The line that opens the comment may be long too.
      EXPECT_EQ(
          Read("mem_a:"s + end + "11" + end + "/*" + std::string(length, '3') + end + "*/" + end),
          DataBlock({0x11, 0x00}));
    }
  }
}

// Nor does a '*' that ends a piece close the comment without a '/' that
// begins the next piece, nor a '/' that begins a piece behind another
// character. The line that opens the comment may end its first piece with
// the '*'.
TEST_F(SchedLineLengths, StarOrSlashAtTheCutClosesNoComment) {
  for (const char* end : kLineEnds) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    const std::string star_at_cut = std::string(9998, '3') + "*x" + std::string(2000, '3');
    const std::string slash_behind_cut = std::string(9999, '3') + "/" + std::string(2000, '3');
    EXPECT_EQ(Read("mem_a:"s + end + "11" + end + "/*" + end + star_at_cut + end +
                   slash_behind_cut + end + "22" + end + "*/" + end + "33" + end + "/*" +
                   std::string(9996, '4') + "*x" + end + "55" + end + "*/" + end),
              DataBlock({0x11, 0x00, 0x33, 0x00}));
  }
}

// A line of 9999 characters is no long line: its "*/" at the end closes the
// comment, and the line is read as pairs, the '*' and the '/' counting 0.
TEST_F(SchedLineLengths, LineOf9999CharactersClosesTheComment) {
  for (const char* end : kLineEnds) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    EXPECT_EQ(Read("mem_a:"s + end + "11" + end + "/*" + end + "22" + end + std::string(9995, '5') +
                   "66*/" + end + "77" + end),
              DataBlock(Bytes{0x11} + Bytes(4997, 0x55) + Bytes{0x56, 0x60, 0x00, 0x77}));
  }
}

using SchedLineLengthsDeathTest = SchedLineLengths;

TEST_F(SchedLineLengthsDeathTest, ALongLineThatIsReadEndsTheRun) {
  const struct {
    std::string sched;
    int line;
  } cases[] = {
      {"mem_a:\n" + std::string(10000, '1') + "\n", 2},
      {"mem_a:\r\n" + std::string(10000, '1') + "\r\n", 2},
      {"mem_a:\n" + std::string(10000, '1'), 2},  // no line end
      {std::string(10001, ' ') + "\n", 1},        // blank pieces count as read
      {"#" + std::string(10000, '1') + "\n", 1},  // and so does a comment of '#'
      // The piece that closes a comment is read: its line is counted by its
      // line ends, a long line before it as one.
      {"/*\n" + std::string(20000, '3') + "\nmem_a:\n" + std::string(9999, '3') + "*/\n", 4},
      {"mem_a:\n'" + std::string(10000, 'a') + "\n", 2},  // a string too
      // A long line that holds "*/" is read, also when the cut splits it:
      // the '*' ends one piece of 9999 characters, the '/' begins the next.
      {"mem_a:\n01 02\n/* c\n" + std::string(9998, 'x') + "*/ 55\n03 04\n", 4},
      {"mem_a:\r\n01 02\r\n/* c\r\n" + std::string(9998, 'x') + "*/ 55\r\n03 04\r\n", 4},
      {"mem_a:\n01 02\n/* c\n" + std::string(19997, 'x') + "*/ 55\n03 04\n", 4},
      {"mem_a:\n/*\n" + std::string(4999, 'x') + "*/" + std::string(6000, 'x') + "\n", 3},
      // One that opens and closes a comment: 10,000 characters, split at 9999,
      {"mem_a:\n01\n/*" + std::string(9996, 'x') + "*/\n", 3},
      // and both marks in the first piece.
      {"mem_a:\n01\n/* x */" + std::string(10000, 'x') + "\n", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    WriteFile("sched.rom", c.sched);
    EXPECT_EXIT(
        {
          send_stdout_to_stderr();
          unsigned char* otp_cursor = otp_buffer;
          unsigned char* image_cursor = image_buffer;
          read_sched_blocks("sched.rom", 0, otp_cursor, image_cursor);
        },
        ::testing::ExitedWithCode(kExitFailure),
        "^line " + std::to_string(c.line) + " of sched\\.rom is longer than 9999 characters\n$");
  }
}

}  // namespace
