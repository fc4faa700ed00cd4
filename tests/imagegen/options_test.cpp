#include "options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "romsmith_number_text.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

using namespace std::string_literals;

// Runs read_options on the arguments (the program name is added); the
// console text goes to *console when given.
int ReadOptions(std::vector<std::string> args, Settings& settings, std::string* console = nullptr) {
  args.insert(args.begin(), "romsmith");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  const int result = read_options(static_cast<int>(args.size()), argv.data(), settings);
  const std::string text = testing::internal::GetCapturedStdout();
  if (console != nullptr) *console = text;
  return result;
}

Settings Read(const std::vector<std::string>& args) {
  Settings settings;
  EXPECT_EQ(ReadOptions(args, settings), kRunImages);
  return settings;
}

const char kUsage[] =
    "romsmith [-p] [-c] [-n] [-k <key>] [-h]\n"
    "-p: put patch code into otp\n"
    "-c: put c51 code into otp\n"
    "-n: no c51 code\n"
    "-k: use 128bit aes key, 16 bytes\n"
    "insert one line 'otpdata' before mem_xxx: to put data into otp\n"
    "insert one line 'eepdata' before mem_xxx: to put data into eeprom\n";

TEST(ReadOptions, DefaultsWithoutOptions) {
  for (const auto& args : {std::vector<std::string>{}, {"plain", "words", "-", "-x", "-"}}) {
    const Settings s = Read(args);
    EXPECT_EQ(s.otp_size, 2048);
    EXPECT_EQ(s.eeprom_size, 0);
    EXPECT_EQ(s.image_kind, kEepromImage);
    EXPECT_STREQ(s.image_file_name, "eeprom.dat");
    EXPECT_EQ(s.placement_flags, 0);
    EXPECT_FALSE(s.no_c51_code_flag);
    EXPECT_FALSE(s.encryption_flag);
    EXPECT_EQ(s.key_length, 16);
    EXPECT_FALSE(s.iv_given);
    EXPECT_EQ(s.otp_config_byte, 0);
    EXPECT_EQ(s.out_rom_reader_flags, 4);
    EXPECT_EQ(s.bank_mode, 0);
    EXPECT_EQ(s.checksum_flag, 0);
  }
}

TEST(ReadOptions, FlagOptionsAreToldBySecondCharacter) {
  const Settings s = Read({"-pq", "-c", "-n", "-fx"});
  EXPECT_EQ(s.placement_flags, 3);
  EXPECT_TRUE(s.no_c51_code_flag);
  EXPECT_EQ(s.image_kind, kFlashImage);
  EXPECT_STREQ(s.image_file_name, "flash.dat");
}

TEST(ReadOptions, ValueIsTheNextArgumentWhateverItIs) {
  Settings s = Read({"-o", "-p"});
  EXPECT_EQ(s.otp_size, 0);
  EXPECT_EQ(s.placement_flags, 0);
  s = Read({"-o", "100", "-o", "  +300x"});
  EXPECT_EQ(s.otp_size, 300);
}

TEST(ReadOptions, OtpConfigByteOfL) {
  const struct {
    std::vector<std::string> args;
    int config_byte;
  } cases[] = {
      {{"-l5"}, 0xA5}, {{"-lf"}, 0x0F},        {{"-l0"}, 0xF0},       {{"-lA"}, 0xF0},
      {{"-l"}, 0xF0},  {{"-l5", "-lz"}, 0xA5}, {{"-l5", "-l"}, 0xA5}, {{"-l5", "-lc"}, 0x3C},
  };
  for (const auto& c : cases) {
    const Settings s = Read(c.args);
    EXPECT_EQ(s.otp_config_byte, c.config_byte) << c.args.back();
    EXPECT_EQ(s.out_rom_reader_flags, 4 | 8) << c.args.back();
  }
}

TEST(ReadOptions, BankModeAndChecksumOfZ) {
  const struct {
    const char* arg;
    int bank_mode, checksum_flag;
  } cases[] = {{"-z1", 1, 1}, {"-z2", 2, 1}, {"-z", 1, 0}, {"-z3", 1, 0}, {"-zz", 1, 0}};
  for (const auto& c : cases) {
    const Settings s = Read({c.arg});
    EXPECT_EQ(s.bank_mode, c.bank_mode) << c.arg;
    EXPECT_EQ(s.checksum_flag, c.checksum_flag) << c.arg;
  }
}

TEST(ReadOptions, RecordBaseAccumulatesByOr) {
  EXPECT_EQ(Read({"-r", "1", "-r", "2"}).out_rom_reader_flags, 4 | 0x10 | (3 << 16));
  EXPECT_EQ(Read({"-r", "8", "-r", "192"}).out_rom_reader_flags >> 16, 200);
  EXPECT_EQ(Read({"-r", "-27"}).out_rom_reader_flags >> 16, -27);
  EXPECT_EQ(Read({"-l", "-r", "0"}).out_rom_reader_flags, 4 | 8 | 0x10);
}

TEST(ReadOptions, EepromSizeMustBeAPowerOfTwo) {
  EXPECT_EQ(Read({"-e", "1"}).eeprom_size, 128);
  EXPECT_EQ(Read({"-e", "8", "-e", "2"}).eeprom_size, 256);
  EXPECT_EQ(Read({"-e", "1048576"}).eeprom_size, 0x8000000);
  const struct {
    const char* value;
    const char* message;
  } rejected[] = {
      {"3", "3 eeprom size should be 2's power\n"},
      {"0", "0 eeprom size should be 2's power\n"},
      {"x", "0 eeprom size should be 2's power\n"},
      {"-4", "-4 eeprom size should be 2's power\n"},
      {"2147483648", "-2147483648 eeprom size should be 2's power\n"},
      {"2097152", "2097152 eeprom size should be 2's power\n"},  // beyond the image buffer
  };
  for (const auto& c : rejected) {
    Settings s;
    std::string console;
    EXPECT_EQ(ReadOptions({"-e", c.value, "-h"}, s, &console), 2) << c.value;
    EXPECT_EQ(console, c.message);
  }
}

TEST(ReadOptions, UsageEndsTheRunWhereItStands) {
  for (const char* option : {"-h", "-?", "-hx"}) {
    Settings s;
    std::string console;
    EXPECT_EQ(ReadOptions({"-p", option, "-e", "3"}, s, &console), 0);
    EXPECT_EQ(console, kUsage);
  }
  testing::internal::CaptureStdout();
  print_usage();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kUsage);
}

TEST(ReadOptions, OptionWithoutItsValueEndsTheRun) {
  for (const char* option : {"-k8", "-i", "-e", "-o", "-r", "-t"}) {
    Settings s;
    std::string console;
    EXPECT_EQ(ReadOptions({"-p", option}, s, &console), 2) << option;
    EXPECT_EQ(console, std::string("option ") + option + " needs a value\n");
  }
}

TEST(ReadOptions, KeyLengthAndPwFile) {
  ScratchDir dir;
  const std::string pw = dir.path("pw.txt");
  WriteFile(pw, "00112233\n44556677\n8899aabb\nccddeeff\n");
  const struct {
    const char* arg;
    int key_length;
  } cases[] = {{"-k", 16},  {"-k0", 16}, {"-k17", 16}, {"-k-1", 16},
               {"-kx", 16}, {"-k8", 8},  {"-k1", 1},   {"-k16", 16}};
  for (const auto& c : cases) {
    const Settings s = Read({c.arg, pw});
    EXPECT_EQ(s.key_length, c.key_length) << c.arg;
    EXPECT_TRUE(s.encryption_flag);
    EXPECT_EQ(Bytes(s.key_buffer, s.key_buffer + 16),
              (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC,
                     0xDD, 0xEE, 0xFF}));
  }
  EXPECT_EQ(Read({"-k8", pw, "-k", pw}).key_length, 8);
}

TEST(ReadOptions, MissingPwFileKeepsTheEncryptionFlag) {
  ScratchDir dir;
  const std::string missing = dir.path("none");
  Settings s;
  std::string console;
  EXPECT_EQ(ReadOptions({"-k8", missing}, s, &console), kRunImages);
  EXPECT_EQ(console, "cannot open pw file " + missing + "\n");
  EXPECT_FALSE(s.encryption_flag);
  EXPECT_EQ(s.key_length, 8);
  EXPECT_TRUE(Read({"-s", "-k", missing}).encryption_flag);
}

TEST(ReadOptions, IvFileOrBuiltInIv) {
  ScratchDir dir;
  // Four lines of eight digits: each line is one piece, its pairs the bytes.
  WriteFile(dir.path("iv.txt"), "01020304\n05060708\n090a0b0c\n0d0e0f10\n");
  const Settings from_file = Read({"-i", dir.path("iv.txt")});
  EXPECT_TRUE(from_file.iv_given);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(from_file.iv_buffer[i], i + 1) << "byte " << i;
  std::string console;
  Settings built_in;
  EXPECT_EQ(ReadOptions({"-i", dir.path("none")}, built_in, &console), kRunImages);
  EXPECT_TRUE(built_in.iv_given);
  EXPECT_EQ(console, "");
  EXPECT_FALSE(built_in.encryption_flag);
}

TEST(ReadOptions, SelfTestEndsTheRun) {
  ScratchDir dir;
  Settings s;
  std::string console;
  EXPECT_EQ(ReadOptions({"-p", "-t", dir.path("none"), "-h"}, s, &console), 1);
  EXPECT_EQ(console.find("romsmith ["), std::string::npos);
}

// The 16 bytes of a buffer of 0xEE bytes after read_hex16_file has read
// a pw file of the content into it.
Bytes ReadPwFile(const ScratchDir& dir, const std::string& content) {
  WriteFile(dir.path("pw"), content);
  unsigned char buffer[16];
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(read_hex16_file(dir.path("pw").c_str(), buffer), 0);
  return Bytes(buffer, buffer + 16);
}

// The bytes read, and the 0xEE bytes of the buffer behind them.
Bytes FilledUp(Bytes head) {
  head.resize(16, 0xEE);
  return head;
}

// A pw or IV file is read in pieces of nine characters.
TEST(ReadHex16File, PiecesAndPairs) {
  const struct {
    const char* content;
    Bytes head;  // the bytes read; the rest keeps 0xEE
  } cases[] = {
      {"00112233\n44556677\n8899aabb\nccddeeff\n", from_hex("00112233445566778899aabbccddeeff")},
      {"00112233\r\n44556677\r\n8899aabb\r\nccddeeff\r\n",
       from_hex("00112233445566778899aabbccddeeff")},
      // One line of 32 digits: pieces 001122334, 455667788, 99aabbccd, deeff.
      {"00112233445566778899aabbccddeeff\n", from_hex("0011223340455667788099aabbccd0de")},
      {"7\n", {0x70}},
      {"7f\n", {0x7F}},
      {"7f", {0x7F}},
      {"0x12\n", {0x00, 0x12}},
      {"12  \n", {0x12, 0x00}},
      {" a\n", {0x0A}},
      {"\n\nab\n", {0xAB}},
      {"g1\n", {0x00}},  // two characters and a line end: a number, here none
      {"g1zz34\n", {0x01, 0x00, 0x34}},
      {"", {}},
  };
  ScratchDir dir;
  for (const auto& c : cases) EXPECT_EQ(ReadPwFile(dir, c.content), FilledUp(c.head)) << c.content;
}

// Characters are read as they come: a NUL ends the text of its piece, bytes
// from 0x80 on are no digits, and a last line needs no line end.
TEST(ReadHex16File, LongLinesHighBytesAndNul) {
  const Bytes five{0xAA, 0xAA, 0xAA, 0xAA, 0xA0};  // one nine-character piece of a's
  Bytes long_line;
  for (int i = 0; i < 3; ++i) long_line.insert(long_line.end(), five.begin(), five.end());
  long_line.push_back(0xAA);
  const struct {
    std::string content;
    Bytes head;
  } cases[] = {
      {std::string(10000, 'a') + "\n", long_line},
      {"\x80\xff\n", {0x00}},
      {"\x80\xff"
       "12\n",
       {0x00, 0x12}},
      {"12\0"
       "34\n56\n"s,
       {0x12, 0x56}},
      {"0011223344", {0x00, 0x11, 0x22, 0x33, 0x40, 0x40}},
  };
  ScratchDir dir;
  for (const auto& c : cases)
    EXPECT_EQ(ReadPwFile(dir, c.content), FilledUp(c.head)) << c.content.substr(0, 20);
}

TEST(ReadHex16File, StopsAfterSixteenBytes) {
  ScratchDir dir;
  WriteFile(dir.path("pw"), "01020304\n05060708\n090a0b0c\n0d0e0f10\n11121314\n");
  unsigned char buffer[17];
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(read_hex16_file(dir.path("pw").c_str(), buffer), 0);
  EXPECT_EQ(buffer[15], 0x10);
  EXPECT_EQ(buffer[16], 0xEE);
}

TEST(ReadHex16File, MissingFileLeavesTheBuffer) {
  ScratchDir dir;
  unsigned char buffer[16];
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(read_hex16_file(dir.path("none").c_str(), buffer), 1);
  EXPECT_EQ(Bytes(buffer, buffer + 16), Bytes(16, 0xEE));
}

// The test block file is read by whole lines.
TEST(ReadTestBlock, WholeLines) {
  const struct {
    const char* content;
    Bytes head;
  } cases[] = {
      {"00112233445566778899aabbccddeeff\n", from_hex("00112233445566778899aabbccddeeff")},
      {"0011\n2233445566778899aabbccddeeff0102\n", from_hex("00112233445566778899aabbccddeeff")},
      {"ab\n", {0xAB}},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    WriteFile(dir.path("block"), c.content);
    unsigned char block[16] = {};
    read_test_block(dir.path("block").c_str(), block);
    Bytes expected = c.head;
    expected.resize(16, 0);
    EXPECT_EQ(Bytes(block, block + 16), expected) << c.content;
  }
  unsigned char block[16] = {};
  read_test_block(dir.path("none").c_str(), block);
  EXPECT_EQ(Bytes(block, block + 16), Bytes(16, 0));
}

TEST(ParseUnsigned, StandardConversionOf32Bits) {
  const struct {
    const char* text;
    int base;
    uint32_t value;
  } cases[] = {
      {"12", 10, 12},
      {"  +12ab", 10, 12},
      {"-1", 10, 0xFFFFFFFFu},
      {"-5", 10, 0xFFFFFFFBu},
      {"4294967295", 10, 0xFFFFFFFFu},
      {"4294967296", 10, 0xFFFFFFFFu},
      {"-4294967296", 10, 0xFFFFFFFFu},
      {"123456789012345678901234567890", 10, 0xFFFFFFFFu},
      {"abc", 10, 0},
      {"", 10, 0},
      {"0x1f", 16, 0x1F},
      {"0X1F\n", 16, 0x1F},
      {"0x", 16, 0},
      {"0xg", 16, 0},
      {"\t 7fz", 16, 0x7F},
      {"deadbeef", 16, 0xDEADBEEFu},
      {"1deadbeef", 16, 0xFFFFFFFFu},
      {"-0x10", 16, 0xFFFFFFF0u},
      {"0x10", 10, 0},
      {"9a", 10, 9},
      {"Ff\xc6", 16, 0xFF},
      {"\xb1", 16, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_unsigned(c.text, c.base), c.value) << c.text;
}

}  // namespace
