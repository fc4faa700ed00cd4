#include "rom_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "crc16.h"
#include "exit_codes.h"
#include "image_buffers.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

using namespace std::string_literals;

void AppendCrc(Bytes& bytes, size_t from) {
  const int crc = Crc16Bytes(0xFFFF, bytes.data() + from, bytes.size() - from);
  bytes.push_back(static_cast<unsigned char>(crc >> 8));
  bytes.push_back(static_cast<unsigned char>(crc & 0xFF));
}

// A code block from its data: header, data, CRC-16 of the data.
Bytes CodeBlock(const Bytes& data) {
  Bytes block(4 + data.size());
  block[0] = 0xAA;
  block[1] = 0x55;
  std::copy(data.begin(), data.end(), block.begin() + 4);
  AppendCrc(block, 4);
  const size_t length = block.size() - 4;
  block[2] = static_cast<unsigned char>(length & 0xFF);
  block[3] = static_cast<unsigned char>(length >> 8);
  return block;
}

std::string Words(int count) {
  std::string text;
  char line[16];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(line, sizeof line, "%08x\n", 0x01010101u * static_cast<unsigned>(i));
    text += line;
  }
  return text;
}

Bytes WordBytes(int first, int last) {
  Bytes bytes;
  for (int i = first; i <= last; ++i) bytes.insert(bytes.end(), 4, static_cast<unsigned char>(i));
  return bytes;
}

class RomBlock : public testing::Test {
 protected:
  static constexpr int kStart = 100;  // room in front of the block

  void SetUp() override {
    std::memset(image_buffer, 0, 0x30000);
    std::memset(otp_buffer, 0, sizeof otp_buffer);
  }

  // Reads content (nullptr: no file) into the image at kStart; returns the
  // bytes written and checks that the cursor moved past them.
  Bytes Read(const char* content, int32_t flags) {
    const std::string path = dir_.path("in.rom");
    if (content != nullptr) WriteFile(path, content);
    unsigned char* cursor = image_buffer + kStart;
    read_rom_block(path.c_str(), flags, nullptr, cursor, nullptr);
    const Bytes block(image_buffer + kStart, cursor);
    EXPECT_GE(block.size(), 4u);
    const size_t length = block.size() < 4 ? 0 : block[2] | (block[3] << 8);
    EXPECT_EQ(block.size(), length + 4);
    return block;
  }

  ScratchDir dir_;
};

TEST_F(RomBlock, LinesToBytes) {
  const struct {
    const char* content;  // nullptr: the file does not exist
    int32_t flags;
    Bytes block;
  } cases[] = {
      {"01020304\n0a0b0c0d\n",
       0,
       {0xAA, 0x55, 0x0A, 0x00, 0x01, 0x02, 0x03, 0x04, 0x0A, 0x0B, 0x0C, 0x0D, 0x5D, 0x72}},
      {"01020304\n", kWordsLowByteFirst, CodeBlock({0x04, 0x03, 0x02, 0x01})},
      {"01020304\r\n", 0x4 | 0x20 | 0x40, CodeBlock({0x01, 0x02, 0x03, 0x04})},  // no effect
      {"ab\nc\n\nabc\n7f\r\n", 0, CodeBlock({0xAB, 0x0C, 0x00, 0x00, 0x00, 0x0A, 0xBC, 0x7F})},
      {"abc", 0, CodeBlock({0xBC})},
      {"12345\n", 0, CodeBlock({0x00, 0x01, 0x23, 0x45})},
      {"123456789a\n", 0, CodeBlock({0xFF, 0xFF, 0xFF, 0xFF})},
      {"zz\nzzzz\n", 0, CodeBlock({0x00, 0x00, 0x00, 0x00, 0x00})},
      {"", 0, {0xAA, 0x55, 0x02, 0x00, 0xFF, 0xFF}},
      {nullptr, 0, {0xAA, 0x55, 0x00, 0x00}},
      {nullptr, kRecordCrcs | (4 << 16), {0xAA, 0x55, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.content, c.flags), c.block) << (c.content ? c.content : "(missing)");
    std::remove(dir_.path("in.rom").c_str());
  }
}

TEST_F(RomBlock, OfALongLineTheFirst99CharactersAloneAreRead) {
  const std::string line = std::string(120, 'f') + "\n";
  EXPECT_EQ(Read(line.c_str(), 0), CodeBlock(Bytes(4, 0xFF)));
  // The digits behind the first 99 would make a word of their own.
  const std::string tail = std::string(150, '0') + "12345678\r\nab\r\n";
  EXPECT_EQ(Read(tail.c_str(), 0), CodeBlock({0x00, 0x00, 0x00, 0x00, 0xAB}));
}

TEST_F(RomBlock, LongLinesHighBytesAndNul) {
  // 10,000 digits: the first 99 make a word beyond 32 bits, the rest is
  // not read.
  EXPECT_EQ(Read((std::string(10000, 'f') + "\nab\n").c_str(), 0),
            CodeBlock({0xFF, 0xFF, 0xFF, 0xFF, 0xAB}));

  // Bytes from 0x80 on are no digits; a NUL ends the text of its line, which
  // then counts as a byte line; the last line needs no line end.
  const std::string path = dir_.path("in.rom");
  WriteFile(path,
            "\x80\xff\n\xff\xfe\xfd\xfc\n12\0"
            "34\n01020304"s);
  unsigned char* cursor = image_buffer + kStart;
  read_rom_block(path.c_str(), 0, nullptr, cursor, nullptr);
  EXPECT_EQ(Bytes(image_buffer + kStart, cursor),
            CodeBlock({0x00, 0x00, 0x00, 0x00, 0x00, 0x12, 0x01, 0x02, 0x03, 0x04}));
}

// Record CRCs: 34-byte slots from the record base, counted in block indexes.
TEST_F(RomBlock, RecordCrcsFromBase4) {
  Bytes expected{0xAA, 0x55, 0, 0};
  const Bytes first = WordBytes(1, 8), second = WordBytes(9, 16);
  Bytes completed = WordBytes(17, 20);
  completed.resize(32, 0);
  const Bytes last = completed;
  for (const Bytes* record : {&first, &second, &last}) {
    const size_t from = expected.size();
    expected.insert(expected.end(), record->begin(), record->end());
    AppendCrc(expected, from);
  }
  AppendCrc(expected, 4);
  expected[2] = 104;
  EXPECT_EQ(Read(Words(20).c_str(), kRecordCrcs | (4 << 16)), expected);
}

TEST_F(RomBlock, RecordCrcsFromBase1OnlyCompleteTheLastRecord) {
  // Slot 2 holds indexes 69 to 100: words 17 to 20 from index 68 on run into it.
  Bytes data = WordBytes(1, 20);
  data.resize(97, 0);  // zeros up to index 100
  Bytes block{0xAA, 0x55, 0, 0};
  block.insert(block.end(), data.begin(), data.end());
  AppendCrc(block, 69);
  AppendCrc(block, 4);
  block[2] = 101;
  EXPECT_EQ(Read(Words(20).c_str(), kRecordCrcs | (1 << 16)), block);
}

TEST_F(RomBlock, RecordCrcFromBase0CoversTheHeaderPositionsAsZeros) {
  Bytes slot(4, 0);
  const Bytes words = WordBytes(1, 7);
  slot.insert(slot.end(), words.begin(), words.end());
  const int crc = Crc16Bytes(0xFFFF, slot.data(), slot.size());
  const Bytes block = Read(Words(8).c_str(), kRecordCrcs);
  ASSERT_GE(block.size(), 34u);
  EXPECT_EQ(block[32], crc >> 8);
  EXPECT_EQ(block[33], crc & 0xFF);
  EXPECT_EQ(Bytes(block.begin() + 34, block.begin() + 38), WordBytes(8, 8));
}

TEST_F(RomBlock, ByteLinesMoveWordsOffTheSlots) {
  const std::string text = Words(7) + "01\n02\n03\n04\n05\n";
  Bytes block{0xAA, 0x55, 37, 0};
  const Bytes words = WordBytes(1, 7);
  block.insert(block.end(), words.begin(), words.end());
  for (unsigned char b = 1; b <= 5; ++b) block.push_back(b);
  AppendCrc(block, 5);  // indexes 5 to 36: the data stop on the CRC position
  AppendCrc(block, 4);
  EXPECT_EQ(Read(text.c_str(), kRecordCrcs | (4 << 16)), block);
}

TEST_F(RomBlock, RecordBaseBeyondTheDataRoundsTowardZero) {
  Bytes block{0xAA, 0x55, 130, 0};
  const Bytes words = WordBytes(1, 20);
  block.insert(block.end(), words.begin(), words.end());
  block.resize(130, 0);
  AppendCrc(block, 98);
  AppendCrc(block, 4);
  EXPECT_EQ(Read(Words(20).c_str(), kRecordCrcs | (200 << 16)), block);
}

TEST_F(RomBlock, NegativeRecordBaseTakesTheBytesInFront) {
  for (int i = 0; i < kStart; ++i) image_buffer[i] = static_cast<unsigned char>(i);
  // B = -27: the completion puts the CRC of indexes -27 to 4 at index 5.
  Bytes slot(image_buffer + kStart - 27, image_buffer + kStart);
  slot.insert(slot.end(), 5, 0);
  const int crc = Crc16Bytes(0xFFFF, slot.data(), slot.size());
  const Bytes data{0x00, static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
  EXPECT_EQ(Read("", kRecordCrcs | static_cast<int32_t>(0xFFE50000u)), CodeBlock(data));
}

TEST_F(RomBlock, OtpPlacementLeavesAnEmptyBlockInTheImage) {
  const std::string path = dir_.path("in.rom");
  WriteFile(path, "01020304\n0a0b0c0d\n");
  unsigned char* otp_cursor = otp_buffer + 2;
  unsigned char* image_cursor = image_buffer + 2;
  read_rom_block(path.c_str(), 2, &otp_cursor, image_cursor, nullptr);
  EXPECT_EQ(otp_cursor, otp_buffer + 16);
  EXPECT_EQ(image_cursor, image_buffer + 6);
  EXPECT_EQ(Bytes(otp_buffer + 2, otp_cursor), Read("01020304\n0a0b0c0d\n", 0));
  EXPECT_EQ(Bytes(image_buffer + 2, image_buffer + 8), (Bytes{0xAA, 0x55, 0, 0, 0, 0}));

  // A missing file: the empty code block in both images.
  read_rom_block(dir_.path("none").c_str(), 1, &otp_cursor, image_cursor, nullptr);
  EXPECT_EQ(otp_cursor, otp_buffer + 20);
  EXPECT_EQ(image_cursor, image_buffer + 10);
  EXPECT_EQ(Bytes(otp_buffer + 16, otp_buffer + 20), (Bytes{0xAA, 0x55, 0, 0}));
  EXPECT_EQ(Bytes(image_buffer + 6, image_buffer + 10), (Bytes{0xAA, 0x55, 0, 0}));
}

TEST_F(RomBlock, LongestBlockHas65535BytesBehindItsHeader) {
  // 16383 words and one byte line: 65533 data bytes and the CRC.
  const std::string text = Words(16383) + "ff\n";
  const Bytes block = Read(text.c_str(), 0);
  EXPECT_EQ(block[2], 0xFF);
  EXPECT_EQ(block[3], 0xFF);
}

using RomBlockDeathTest = RomBlock;

TEST_F(RomBlockDeathTest, LongerBlockIsRefused) {
  const std::string text = Words(16383) + "ff\nff\n";
  EXPECT_EXIT(Read(text.c_str(), 0), testing::ExitedWithCode(kExitFailure), "");
}

TEST_F(RomBlockDeathTest, BlockThatOutgrowsTheOtpBufferIsRefused) {
  const std::string path = dir_.path("in.rom");
  WriteFile(path, Words(5120));
  unsigned char* otp_cursor = otp_buffer + 2;
  unsigned char* image_cursor = image_buffer + 2;
  EXPECT_EXIT(read_rom_block(path.c_str(), 1, &otp_cursor, image_cursor, nullptr),
              testing::ExitedWithCode(kExitFailure), "");
}

TEST_F(RomBlockDeathTest, RecordReachingBeforeTheBufferIsRefused) {
  const std::string path = dir_.path("in.rom");
  WriteFile(path, Words(8));
  unsigned char* cursor = otp_buffer;
  // B = -4: the record of the sixth word starts 4 bytes before the buffer.
  EXPECT_EXIT(read_rom_block(path.c_str(), kRecordCrcs | static_cast<int32_t>(0xFFFC0000u), nullptr,
                             cursor, nullptr),
              testing::ExitedWithCode(kExitFailure), "");
  // Four bytes further on, the first record covers the buffer from its start.
  unsigned char* const block = otp_buffer + 4;
  unsigned char* inside = block;
  read_rom_block(path.c_str(), kRecordCrcs | static_cast<int32_t>(0xFFFC0000u), nullptr, inside,
                 nullptr);
  EXPECT_EQ(block[2] | (block[3] << 8), 62);
  EXPECT_EQ(inside, block + 66);
}

TEST(PadToCipherBlocks, ZerosUpToAMultipleOf16) {
  const struct {
    int32_t length, padded;
  } cases[] = {{2, 16}, {14, 16}, {16, 16}, {17, 32}, {31, 32}, {32, 32}};
  for (const auto& c : cases) {
    unsigned char content[40];
    std::memset(content, 0x77, sizeof content);
    EXPECT_EQ(pad_to_cipher_blocks(content, c.length), c.padded) << c.length;
    EXPECT_EQ(Bytes(content, content + c.length), Bytes(c.length, 0x77));
    EXPECT_EQ(Bytes(content + c.length, content + c.padded), Bytes(c.padded - c.length, 0));
    EXPECT_EQ(content[c.padded], 0x77);
  }
}

}  // namespace
