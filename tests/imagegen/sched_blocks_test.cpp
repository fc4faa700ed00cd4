/*
 * Tests read_sched_blocks, which turns the text of sched.rom into data blocks, each an AA 55
 * header with little-endian length and address followed by its bytes. The blocks go to the image
 * buffer or the OTP buffer through cursors that it advances. Labels set the address from the
 * memmap or as hexadecimal, and lines contribute hexadecimal pairs, strings and two-byte variable
 * references. Mode words steer blocks between the two buffers. The fixture writes the memmap,
 * fills both buffers with a marker, runs the reader with stdout captured and exposes what lies
 * between start and cursor; table cases, reload-pointer tests and death tests build on it.
 */
#include "sched_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "image_buffers.h"
#include "memory_variables.h"
#include "work_dir_fixture.h"

namespace {

using namespace std::string_literals;

// Builds the expected bytes: AA 55, then the length and the address, each low byte first, then the
// data. block(0x1000, {0x11, 0x22, 0x33}) is AA 55 03 00 00 10 11 22 33, nine bytes, and the
// length counts only the data.
Bytes block(uint16_t address, const Bytes& data) {
  const size_t length = data.size();
  Bytes b(6 + length);
  b[0] = 0xAA;
  b[1] = 0x55;
  b[2] = static_cast<unsigned char>(length & 0xFF);
  b[3] = static_cast<unsigned char>(length >> 8);
  b[4] = static_cast<unsigned char>(address & 0xFF);
  b[5] = static_cast<unsigned char>(address >> 8);
  std::copy(data.begin(), data.end(), b.begin() + 6);
  return b;
}

// Concatenates expected blocks in the order they are to be written; a is taken by value, so
// neither operand changes.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Memmap text resolving the names used by the cases; mem_uuid_list and mem_reload_ptr are the two
// names the reader treats specially, as the reload-pointer tests show.
constexpr const char* kMemmap =
    "0x1000 mem_a\n"
    "0x2000 mem_b\n"
    "0x3000 mem_c\n"
    "0x4000 mem_d\n"
    "0x5000 mem_e\n"
    "0x0100 mem_uuid_list\n"
    "0x0200 mem_reload_ptr\n";

// Bytes that no test writes: a block running past its cursor shows.
constexpr unsigned char kUntouched = 0xCC;
// The largest block the reader accepts, 30000 data bytes plus its 6-byte header, stays well inside
// it.
constexpr size_t kWatched = 40000;  // of the image buffer: more than any test writes

class SchedBlocks : public WorkDirTest {
 protected:
  // Each test starts from a fresh memmap, zeroed block counters and both buffers filled with
  // kUntouched, so counts and stray writes from an earlier test cannot leak in.
  void SetUp() override {
    WorkDirTest::SetUp();
    write_memmap(kMemmap);
    eeprom_data_block_count = 0;
    otp_data_block_count = 0;
    std::memset(image_buffer, kUntouched, kWatched);
    std::memset(otp_buffer, kUntouched, kOtpBufferSize);
  }

  // Reads the text as sched.rom; returns what was printed.
  std::string run(const std::string& sched, int sched_mode = 0, size_t image_start = 0) {
    WriteFile("sched.rom", sched);
    // image_start lets a test place the blocks away from the buffer start, as the reload-pointer
    // test does with 18.
    image_start_ = image_buffer + image_start;
    image_cursor_ = image_start_;
    otp_cursor_ = otp_buffer;
    testing::internal::CaptureStdout();
    // The cursors are passed by reference and end just past the last block written to each buffer;
    // stdout is captured around this call only.
    read_sched_blocks("sched.rom", sched_mode, otp_cursor_, image_cursor_);
    return testing::internal::GetCapturedStdout();
  }

  Bytes image() const { return Bytes(image_start_, image_cursor_); }
  Bytes otp() const { return Bytes(otp_buffer, otp_cursor_); }
  // Nothing was written behind either cursor.
  void expect_nothing_behind_cursors() const {
    // The byte at each cursor is the first one behind the blocks; kUntouched there means no block
    // wrote past the length its header announces.
    EXPECT_EQ(*image_cursor_, kUntouched);
    EXPECT_EQ(*otp_cursor_, kUntouched);
  }

  unsigned char* image_start_ = image_buffer;
  unsigned char* image_cursor_ = image_buffer;
  unsigned char* otp_cursor_ = otp_buffer;
};

// One table row: name labels the test and its output, and console is the exact expected stdout.
struct SchedCase {
  const char* name;
  const char* sched;
  int sched_mode;
  Bytes image;
  Bytes otp;
  const char* console;
};

// Prints only the name, so a failing row is reported by name instead of by its bytes.
void PrintTo(const SchedCase& c, std::ostream* os) { *os << c.name; }

class SchedCases : public SchedBlocks, public ::testing::WithParamInterface<SchedCase> {};

TEST_P(SchedCases, WritesTheBlocks) {
  const SchedCase& c = GetParam();
  EXPECT_EQ(run(c.sched, c.sched_mode), c.console);
  EXPECT_EQ(image(), c.image);
  EXPECT_EQ(otp(), c.otp);
  // One block per AA 55 header: count the headers that were expected.
  auto headers = [](const Bytes& bytes) {
    int n = 0;
    for (size_t i = 0; i < bytes.size();) {
      ++n;
      i += 6 + bytes[i + 2] + bytes[i + 3] * 256;
    }
    return n;
  };
  // The reader's own block counters must equal the number of expected blocks in each buffer.
  EXPECT_EQ(eeprom_data_block_count, headers(c.image));
  EXPECT_EQ(otp_data_block_count, headers(c.otp));
  expect_nothing_behind_cursors();
}

// clang-format off
const SchedCase kLabelCases[] = {
    {"TwoBlocks", "mem_a:\n11 22 33\nmem_b:\n44\n", 0,
     block(0x1000, {0x11, 0x22, 0x33}) + block(0x2000, {0x44}), {}, ""},
    {"HexLabelContinuesTheBlock", "mem_a:\n11 22 33\n1003:\n44\nmem_b:\n55\n", 0,
     block(0x1000, {0x11, 0x22, 0x33, 0x44}) + block(0x2000, {0x55}), {}, ""},
    {"OffsetLabelContinuesTheBlock", "mem_a: 11 22 33\nmem_a+3: 44\n", 0,
     block(0x1000, {0x11, 0x22, 0x33, 0x44}), {}, ""},
    {"OffsetLabelOpensABlock", "mem_a+2:\n11\nmem_b:\n", 0,
     block(0x1002, {0x11}), {}, ""},
    {"LabelWithoutBytesMakesAnEmptyBlock", "mem_a:\nmem_b:\n22\n", 0,
     block(0x1000, {}) + block(0x2000, {0x22}), {}, ""},
    {"BytesBeforeTheFirstLabelJoinIt", "11 22\nmem_a:\n33\nmem_b:\n44\n", 0,
     block(0x1000, {0x11, 0x22, 0x33}) + block(0x2000, {0x44}), {}, ""},
    {"WithoutALabelTheAddressIsFFFF", "11 22\n", 0,
     block(0xFFFF, {0x11, 0x22}), {}, ""},
    {"AddressZeroIsNoBlock", "0:\n11\nmem_a:\n22\nmem_b:\n", 0,
     block(0x1000, {0x11, 0x22}), {}, ""},
    {"EmptyLabelIsAddressZero", ":11\nmem_a:22\nmem_b:\n", 0,
     block(0x1000, {0x11, 0x22}), {}, ""},
    {"AddressFrom80000000IsNoBlock", "80000000:\n11\nmem_a:\n22\nmem_b:\n", 0,
     block(0x1000, {0x11, 0x22}), {}, ""},
    // Nine digits overflow the 32-bit conversion: 0xFFFFFFFF, so no block.
    {"LabelBeyond32BitsIsNoBlock", "123456789:\n11\nmem_a:\n", 0,
     block(0x1000, {0x11}), {}, ""},
    {"NoBlockAddressStaysAtTheEndOfTheFile", "80001234:\n11\n", 0,
     block(0x1234, {0x11}), {}, ""},
    {"ZeroAddressStaysAtTheEndOfTheFile", "0:\n11\n", 0,
     block(0x0000, {0x11}), {}, ""},
    {"UpperAndLowerHexDigitsMakeAnAddress", "ABCD: 11\nabce: 22\n", 0,
     block(0xABCD, {0x11, 0x22}), {}, ""},
    {"BytesFrom80AreNoVariableName", "\xe9:\n11\nmem_a:\n", 0,
     block(0x1000, {0x11}), {}, ""},
    {"BlanksTabsAndHashCommentsVanish", "  mem_a :\t11 2 2 # 33\n# 44\n   \n", 0,
     block(0x1000, {0x11, 0x22}), {}, ""},
    {"HexPairsCountOtherCharactersZero", "mem_a:\n0x12\n123\nG1\nm\n", 0,
     block(0x1000, {0x00, 0x12, 0x12, 0x30, 0x01}), {}, "variable m is not found\n"},
    {"VariableReferencesGiveTwoBytes", "mem_a:\nmem_b\nmem_a+2\n", 0,
     block(0x1000, {0x00, 0x20, 0x02, 0x10}), {}, ""},
    {"UnknownReferenceAddsNothing", "mem_a:\nmem_zz+3\n11\n", 0,
     block(0x1000, {0x11}), {}, "variable mem_zz is not found\n"},
    {"Strings", "mem_a:\n'abc\n'abc'\n\"ab\\0a\n", 0,
     block(0x1000, {0x03, 0x61, 0x62, 0x63, 0x04, 0x61, 0x62, 0x63, 0x27, 0x61, 0x62, 0x0A}),
     {}, ""},
    {"StringsKeepBlanksColonsAndHashes", "mem_a:\n\"a b:c#\"\n", 0,
     block(0x1000, {0x61, 0x20, 0x62, 0x3A, 0x63, 0x23, 0x22}), {}, ""},
    {"BackslashPairIsOneCountedByte", "mem_a:\n'\\41\\42x\n", 0,
     block(0x1000, {0x03, 0x41, 0x42, 0x78}), {}, ""},
    // The comment line leaves stale text behind the line end of the next one.
    {"LineEndInABackslashPairEndsTheString", "mem_a:\n# 0123456789\n\"b\\\n\"a\\4\n", 0,
     block(0x1000, {0x62, 0x00, 0x61, 0x40}), {}, ""},
    {"EmptyCountedString", "mem_a:\n'\n", 0,
     block(0x1000, {0x00}), {}, ""},
    {"QuoteAfterABlankIsAnOrdinaryCharacter", "mem_a:\n 'ab\n", 0,
     block(0x1000, {0x0A, 0xB0}), {}, ""},
    {"CommentSkipsLinesUpToItsEnd", "mem_a:\n11 /* start\n22\n*/\n33\n", 0,
     block(0x1000, {0x00, 0x33}), {}, ""},
    {"CommentOnOneLineIsReadAsPairs", "mem_a:\n11 /* x */\n", 0,
     block(0x1000, {0x11, 0x00, 0x00, 0x00}), {}, ""},
    {"CommentOpensInsideAString", "mem_a:\n\"a/*\n22\n*/\n", 0,
     block(0x1000, {0x00}), {}, ""},
    {"SlashAndStarApartOpenNoComment", "mem_a:\n1/2*3\n", 0,
     block(0x1000, {0x10, 0x20, 0x30}), {}, ""},
    {"MarksFoundBehindTheirFirstCharacterAgain", "mem_a:\n//*\n22\n**/\n33\n", 0,
     block(0x1000, {0x00, 0x00, 0x33}), {}, ""},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Labels, SchedCases, ::testing::ValuesIn(kLabelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Where finished blocks go: sched mode 0 sends them to the image; 1 (-p or
// "otpdata") to the OTP image until the image holds a data block, then 2;
// 2 to the OTP image; 3 ("eepdata") one more to the OTP image, then 0.
// clang-format off
const SchedCase kModeCases[] = {
    {"AllToTheOtpImageWithP", "mem_a:\n11\nmem_b:\n22\nmem_c:\n33\n", 1,
     {},
     block(0x1000, {0x11}) + block(0x2000, {0x22}) + block(0x3000, {0x33}), ""},
    {"EepdataLetsThePendingBlockGoToTheOtpImage",
     "mem_a:\n11\neepdata\nmem_b:\n22\nmem_c:\n33\n", 1,
     block(0x2000, {0x22}) + block(0x3000, {0x33}),
     block(0x1000, {0x11}), ""},
    {"OtpdataWithADataBlockInTheImage",
     "mem_a:\n11\nmem_b:\n22\notpdata\nmem_c:\n33\nmem_d:\n44\n", 0,
     block(0x1000, {0x11}) + block(0x2000, {0x22}),
     block(0x3000, {0x33}) + block(0x4000, {0x44}), ""},
    {"OtpdataWithoutADataBlockInTheImage",
     "mem_a:\n11\notpdata\nmem_b:\n22\nmem_c:\n33\n", 0,
     {},
     block(0x1000, {0x11}) + block(0x2000, {0x22}) + block(0x3000, {0x33}), ""},
    {"EveryMode",
     "mem_a:11\neepdata\nmem_b:22\nmem_c:33\notpdata\nmem_d:44\nmem_e:55\n", 1,
     block(0x2000, {0x22}) + block(0x3000, {0x33}),
     block(0x1000, {0x11}) + block(0x4000, {0x44}) + block(0x5000, {0x55}), ""},
    {"OnlyTheFirstSevenCharactersCount", "otpdata_x\nmem_a:11\nmem_b:22\n", 0,
     {},
     block(0x1000, {0x11}) + block(0x2000, {0x22}), ""},
    {"LastBlockInModeOneGoesToTheOtpImage", "mem_a:\n11\nmem_b:\n22\notpdata\n", 0,
     block(0x1000, {0x11}),
     block(0x2000, {0x22}), ""},
    {"WhereAFollowingLabelWouldSendItToTheImage",
     "mem_a:\n11\nmem_b:\n22\notpdata\nmem_c:\n", 0,
     block(0x1000, {0x11}) + block(0x2000, {0x22}),
     {}, ""},
    {"LastBlockAfterEepdataGoesToTheOtpImage", "mem_a:\n11\neepdata\n", 0,
     {},
     block(0x1000, {0x11}), ""},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Modes, SchedCases, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedBlocks, UuidListOffsetGoesIntoTheReloadPtr) {
  // The offsets count from where the data blocks begin, not from the image start.
  const std::string console =
      run("mem_a:\n11 22 33\n"
          "mem_uuid_list:\n01 02 03 04\n"
          "mem_b:\n55\n"
          "mem_reload_ptr:\nff ff 66\n"
          "mem_c:\n",
          0, 18);
  // mem_a's block takes 6 + 3 = 9 bytes, so the list starts at 9. Its block of 10 and mem_b's of 7
  // bring the reload pointer to 9 + 10 + 7 = 26.
  EXPECT_EQ(console,
            "mem_uuid_list at eeprom addr 9, total length 4\n"
            "put reload ptr at eeprom addr 26\n");
  // The reload pointer's first two data bytes, ff ff, are replaced by the list offset 9, high byte
  // first, as 00 09; its third byte stays.
  EXPECT_EQ(image(), block(0x1000, {0x11, 0x22, 0x33}) + block(0x0100, {1, 2, 3, 4}) +
                         block(0x2000, {0x55}) + block(0x0200, {0x00, 0x09, 0x66}));
  EXPECT_EQ(eeprom_data_block_count, 4);
}

TEST_F(SchedBlocks, ReloadPtrBeforeAnyUuidListPointsAtZero) {
  // mem_a's 7-byte block puts the reload pointer at 7, and the pointer's own 9 bytes put the list
  // at 16. With no list read yet, the pointer receives 00 00.
  EXPECT_EQ(run("mem_a:\n11\nmem_reload_ptr:\nab cd ef\nmem_uuid_list:\n01\nmem_b:\n"),
            "put reload ptr at eeprom addr 7\n"
            "mem_uuid_list at eeprom addr 16, total length 1\n");
  EXPECT_EQ(image(),
            block(0x1000, {0x11}) + block(0x0200, {0x00, 0x00, 0xEF}) + block(0x0100, {0x01}));
}

TEST_F(SchedBlocks, LastBlockOfTheFileSkipsTheReloadPtrStep) {
  // The reload pointer here has no label behind it, so no message about it is printed and its
  // bytes ab cd stay as written.
  EXPECT_EQ(run("mem_uuid_list:\n01\nmem_reload_ptr:\nab cd\n"),
            "mem_uuid_list at eeprom addr 0, total length 1\n");
  EXPECT_EQ(image(), block(0x0100, {0x01}) + block(0x0200, {0xAB, 0xCD}));
}

TEST_F(SchedBlocks, HighBytesNulAndNoFinalLineEnd) {
  // A NUL ends the text of its line; a string keeps bytes from 0x80 on, a
  // hexadecimal pair counts them 0; the last line needs no line end.
  run("mem_a:\n11\0"
      "22\n'\xe9\xff\n\x80\x81\nmem_b:\n33"s);
  // 11 is taken and the 22 behind the NUL is dropped; the counted string gives 02 e9 ff and the
  // high-byte pair gives 00.
  EXPECT_EQ(image(), block(0x1000, {0x11, 0x02, 0xE9, 0xFF, 0x00}) + block(0x2000, {0x33}));
  expect_nothing_behind_cursors();
}

TEST_F(SchedBlocks, BlockOf30000Bytes) {
  // Each line of 2000 fives yields 1000 bytes of 0x55, so 30 lines reach exactly 30000, the most a
  // block may hold.
  std::string sched = "mem_a:\n";
  for (int i = 0; i < 30; ++i) sched += std::string(2000, '5') + "\n";
  run(sched);
  EXPECT_EQ(image(), block(0x1000, Bytes(30000, 0x55)));
  expect_nothing_behind_cursors();
}

TEST_F(SchedBlocks, MissingSchedRomStillLoadsTheTable) {
  write_memblocks("0x7f00 mem_xip_flash_offset\n");
  unsigned char* otp_cursor = otp_buffer + 2;
  unsigned char* image_cursor = image_buffer + 6;
  // With sched.rom absent, neither cursor moves and no block is counted, yet variables from both
  // the memblocks file and the memmap resolve.
  read_sched_blocks("sched.rom", 1, otp_cursor, image_cursor);
  EXPECT_EQ(otp_cursor, otp_buffer + 2);
  EXPECT_EQ(image_cursor, image_buffer + 6);
  EXPECT_EQ(eeprom_data_block_count + otp_data_block_count, 0);
  char name[] = "mem_xip_flash_offset";
  EXPECT_EQ(find_memory_variable(name), 0x7F00);
  char from_memmap[] = "mem_c";
  EXPECT_EQ(find_memory_variable(from_memmap), 0x3000);
}

TEST_F(SchedBlocks, DataBlocksEndingAtTheBufferEndsFit) {
  WriteFile("sched.rom", "mem_a:\n11 22 33\neepdata\nmem_b:\n44 55 66\n");
  unsigned char* otp_cursor = otp_buffer + kOtpBufferSize - 9;
  unsigned char* image_cursor = image_buffer + kImageBufferSize - 9;
  // In mode 1, mem_a's 9-byte block goes to the OTP buffer and eepdata sends mem_b's 9 bytes to
  // the image. Each cursor starts 9 bytes before its buffer end, so both blocks end exactly there
  // and a block that fills its buffer is accepted.
  read_sched_blocks("sched.rom", 1, otp_cursor, image_cursor);
  EXPECT_EQ(otp_cursor, otp_buffer + kOtpBufferSize);
  EXPECT_EQ(Bytes(otp_cursor - 9, otp_cursor), block(0x1000, {0x11, 0x22, 0x33}));
  EXPECT_EQ(image_cursor, image_buffer + kImageBufferSize);
  EXPECT_EQ(Bytes(image_cursor - 9, image_cursor), block(0x2000, {0x44, 0x55, 0x66}));
}

using SchedBlocksDeathTest = SchedBlocks;

// Ends the run: the message as the only output, exit code 1.
#define EXPECT_REFUSED(sched, sched_mode, otp_at, image_at, message)            \
  do {                                                                          \
    WriteFile("sched.rom", sched);                                              \
    EXPECT_EXIT(                                                                \
        {                                                                       \
          send_stdout_to_stderr();                                              \
          unsigned char* otp_cursor = otp_at;                                   \
          unsigned char* image_cursor = image_at;                               \
          read_sched_blocks("sched.rom", sched_mode, otp_cursor, image_cursor); \
        },                                                                      \
        ::testing::ExitedWithCode(kExitFailure), message);                      \
  } while (0)

TEST_F(SchedBlocksDeathTest, LabelNamingAnUnknownVariableEndsTheRun) {
  // Nothing behind the label is read: no message of the unknown reference.
  EXPECT_REFUSED("mem_a:\n11\nmem_zz+4:\n22\nmem_yy\n", 0, otp_buffer, image_buffer,
                 "^cannot find memory variable mem_zz, exit\\.\n$");
}

// The x makes 0x1000 something other than plain hexadecimal, so it is looked up as a variable name
// and, being unknown, ends the run.
TEST_F(SchedBlocksDeathTest, LabelWithZeroXNamesAVariable) {
  EXPECT_REFUSED("0x1000:\n11\n", 0, otp_buffer, image_buffer,
                 "^cannot find memory variable 0x1000, exit\\.\n$");
}

TEST_F(SchedBlocksDeathTest, LettersFromGOnNameAVariable) {
  // Each label holds a character outside 0-9, a-f and A-F, so it is looked up as a name.
  for (const std::string label : {"g", "12z", "~"}) {
    EXPECT_REFUSED(label + ":\n11\n", 0, otp_buffer, image_buffer,
                   "^cannot find memory variable " + label + ", exit\\.\n$");
  }
}

TEST_F(SchedBlocksDeathTest, CommentTextOfTheClosingLineBelongsToItsLabel) {
  EXPECT_REFUSED("mem_a:\n/*\nmem_b:\n*/ mem_b: 22\n", 0, otp_buffer, image_buffer,
                 "^cannot find memory variable \\*/mem_b, exit\\.\n$");
}

// Read in pieces, its digits would pair anew behind the cut of 9999
// characters: the run ends before any of its bytes are taken.
TEST_F(SchedBlocksDeathTest, LineLongerThan9999CharactersEndsTheRun) {
  std::string digits;
  for (int i = 0; i < 4999; ++i) digits += "22";
  EXPECT_REFUSED("mem_a:\n11\n" + digits + "3456\n", 0, otp_buffer, image_buffer,
                 "^line 3 of sched\\.rom is longer than 9999 characters\n$");
}

// The extra 66 line adds a 30001st byte to the block that BlockOf30000Bytes accepts.
TEST_F(SchedBlocksDeathTest, BlockOfMoreThan30000Bytes) {
  std::string sched = "mem_a:\n";
  for (int i = 0; i < 30; ++i) sched += std::string(2000, '5') + "\n";
  EXPECT_REFUSED(sched + "66\n", 0, otp_buffer, image_buffer,
                 "^data block longer than 30000 bytes, exit\\.\n$");
}

// The 9-byte block starts 8 bytes before the buffer end, one byte too long.
TEST_F(SchedBlocksDeathTest, BlockRunningPastTheImageBuffer) {
  EXPECT_REFUSED("mem_a:\n11 22 33\n", 0, otp_buffer, image_buffer + kImageBufferSize - 8,
                 "^data block does not fit into the image buffer, exit\\.\n$");
}

TEST_F(SchedBlocksDeathTest, BlockRunningPastTheOtpBuffer) {
  // In mode 1 the label mem_b finishes mem_a's 9-byte block for the OTP buffer, whose cursor is
  // only 8 bytes from its end.
  EXPECT_REFUSED("mem_a:\n11 22 33\nmem_b:\n", 1, otp_buffer + kOtpBufferSize - 8, image_buffer,
                 "^data block does not fit into the otp buffer, exit\\.\n$");
}

}  // namespace
