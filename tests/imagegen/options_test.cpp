/*
 * Tests ReadOptions, which fills a Settings from the arguments and returns kRunImages when the
 * images are to be built. When the run ends early it returns an exit code and puts what it printed
 * into a console string. The file also tests read_hex16_file, which reads the pw and IV files as
 * lines of hexadecimal digits, and read_test_block. ReadOptions takes the arguments left to right,
 * and each option acts when reached. So -h, -t, a missing value, a bad eeprom size or a refused
 * file ends the run before any later option is read, while a repeated option replaces or adds to
 * what came before. The checks here compare both the exit code and the exact console text.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "builtin_key.h"
#include "exit_codes.h"
#include "number_text.h"
#include "read_options.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

using namespace std::string_literals;

// Only for argument lists expected to let the run go on; cases that end the run call ReadOptions
// directly with a console string.
Settings Read(const std::vector<std::string>& args) {
  Settings settings;
  EXPECT_EQ(ReadOptions(args, settings), kRunImages);
  return settings;
}

// The exact usage text, expected from -h, -? and print_usage alike.
const char kUsage[] =
    "romsmith [-p] [-c] [-n] [-k <key>] [-h]\n"
    "-p: put patch code into otp\n"
    "-c: put c51 code into otp\n"
    "-n: no c51 code\n"
    "-k: use 128bit aes key, 16 bytes\n"
    "insert one line 'otpdata' before mem_xxx: to put data into otp\n"
    "insert one line 'eepdata' before mem_xxx: to put data into eeprom\n";

// Words without a leading '-', a bare "-" and the unknown "-x" are skipped, so both lists leave
// every default in place.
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

// Only the second character picks the option, so "-pq" acts as -p and "-fx" acts as -f. Together,
// -p and -c give placement flags 3, and -f switches to the flash image and its file name.
TEST(ReadOptions, FlagOptionsAreToldBySecondCharacter) {
  const Settings s = Read({"-pq", "-c", "-n", "-fx"});
  EXPECT_EQ(s.placement_flags, 3);
  EXPECT_TRUE(s.no_c51_code_flag);
  EXPECT_EQ(s.image_kind, kFlashImage);
  EXPECT_STREQ(s.image_file_name, "flash.dat");
}

// "-o" takes the next argument as its value even when it starts with '-': "-p" reads as 0 and is
// not applied as an option. A later -o replaces an earlier one, and "  +300x" still gives 300, so
// leading blanks, a '+' and trailing text are allowed.
TEST(ReadOptions, ValueIsTheNextArgumentWhateverItIs) {
  Settings s = Read({"-o", "-p"});
  EXPECT_EQ(s.otp_size, 0);
  EXPECT_EQ(s.placement_flags, 0);
  s = Read({"-o", "100", "-o", "  +300x"});
  EXPECT_EQ(s.otp_size, 300);
}

// The hex digit after "-l" gives the low half of the byte and its complement the high half: 5
// gives 0xA5, f gives 0x0F, c gives 0x3C. "0", "A" or no digit give 0xF0 on their own, but after
// -l5 a "z" or no digit keeps 0xA5. Every -l adds 8 to the reader flags.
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

// A 1 or 2 after -z sets that bank mode and turns on the checksum. Any other character, or none,
// gives bank mode 1 without a checksum.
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

// Each -r sets 0x10 and ORs its value into the bits from 16 up: 1|2 gives 3, and 8|192 gives 200.
// -27 keeps its sign when shifted back. -l takes no separate argument, so the "-r 0" behind it is
// still read.
TEST(ReadOptions, RecordBaseAccumulatesByOr) {
  EXPECT_EQ(Read({"-r", "1", "-r", "2"}).out_rom_reader_flags, 4 | 0x10 | (3 << 16));
  EXPECT_EQ(Read({"-r", "8", "-r", "192"}).out_rom_reader_flags >> 16, 200);
  EXPECT_EQ(Read({"-r", "-27"}).out_rom_reader_flags >> 16, -27);
  EXPECT_EQ(Read({"-l", "-r", "0"}).out_rom_reader_flags, 4 | 8 | 0x10);
}

// The value after -e is multiplied by 128, and the last -e wins: 1 gives 128, and 2 after 8 gives
// 256. Rejected values are printed as the number read, so "x" shows as 0 and 2147483648 shows as
// -2147483648. The run ends with kExitBadOption before the "-h" behind is reached.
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
    EXPECT_EQ(ReadOptions({"-e", c.value, "-h"}, s, &console), kExitBadOption) << c.value;
    EXPECT_EQ(console, c.message);
  }
}

// -h, -? and "-hx" print the usage and end with kExitSuccess, so the bad "-e 3" behind them is
// never checked.
TEST(ReadOptions, UsageEndsTheRunWhereItStands) {
  for (const char* option : {"-h", "-?", "-hx"}) {
    Settings s;
    std::string console;
    EXPECT_EQ(ReadOptions({"-p", option, "-e", "3"}, s, &console), kExitSuccess);
    EXPECT_EQ(console, kUsage);
  }
  testing::internal::CaptureStdout();
  print_usage();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kUsage);
}

// Each of these options fails when nothing follows it. The "8" in "-k8" does not count as its
// value, because -k still needs a file.
TEST(ReadOptions, OptionWithoutItsValueEndsTheRun) {
  for (const char* option : {"-k8", "-i", "-e", "-o", "-r", "-t"}) {
    Settings s;
    std::string console;
    EXPECT_EQ(ReadOptions({"-p", option}, s, &console), kExitBadOption) << option;
    EXPECT_EQ(console, std::string("option ") + option + " needs a value\n");
  }
}

const Bytes kSixteenBytes = from_hex("00112233445566778899aabbccddeeff");

// The digits after -k set the key length when they fall between 1 and 16; 0, 17, -1, "x" or no
// digits leave it as it stands. That is why "-k" after "-k8" keeps 8. Every -k turns on
// encryption, and here the file fills all 16 buffer bytes whatever the length.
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
    EXPECT_EQ(Bytes(s.key_buffer, s.key_buffer + 16), kSixteenBytes);
  }
  EXPECT_EQ(Read({"-k8", pw, "-k", pw}).key_length, 8);
}

// Each -k reads its own file over the bytes of the one before; the key
// length in force after it decides how many bytes its file must give.
TEST(ReadOptions, LaterPwFileOverwritesTheFirstBytes) {
  ScratchDir dir;
  WriteFile(dir.path("sixteen"), "00112233\n44556677\n8899aabb\nccddeeff\n");
  WriteFile(dir.path("eight"), "a0\na1\na2\na3\na4\na5\na6\na7\n");
  const Settings s = Read({"-k8", dir.path("sixteen"), "-k", dir.path("eight")});
  EXPECT_EQ(s.key_length, 8);
  // Bytes 0-7 come from the eight file; bytes 8-15 are left from the sixteen file.
  EXPECT_EQ(Bytes(s.key_buffer, s.key_buffer + 16),
            (Bytes{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0x88, 0x99, 0xAA, 0xBB, 0xCC,
                   0xDD, 0xEE, 0xFF}));
}

// -i fills the 16 IV bytes without turning on encryption. CR LF line ends and digits of either
// case are accepted.
TEST(ReadOptions, IvFile) {
  ScratchDir dir;
  // Four lines of eight digits and sixteen lines of two give the same bytes.
  WriteFile(dir.path("iv8"), "01020304\n05060708\n090a0b0c\n0d0e0f10\n");
  WriteFile(dir.path("iv2"),
            "01\r\n02\r\n03\r\n04\r\n05\r\n06\r\n07\r\n08\r\n09\r\n0A\r\n0b\r\n0c\r\n0d\r\n0e\r\n"
            "0f\r\n10\r\n");
  for (const char* name : {"iv8", "iv2"}) {
    const Settings s = Read({"-i", dir.path(name)});
    EXPECT_TRUE(s.iv_given) << name;
    EXPECT_FALSE(s.encryption_flag);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s.iv_buffer[i], i + 1) << name << " byte " << i;
  }
}

// A pw or IV file that is not what it must be ends the run with exit code 1
// while the options are read, whether or not the run would encrypt.
TEST(ReadOptions, RefusedPwAndIvFiles) {
  ScratchDir dir;
  const std::string missing = dir.path("none");
  const std::string folder = dir.path("folder");
  std::filesystem::create_directory(folder);
  const std::string sixteen = dir.path("sixteen");
  WriteFile(sixteen, "00112233\n44556677\n8899aabb\nccddeeff\n");
  const std::string eight = dir.path("eight");
  WriteFile(eight, "00112233\r\n44556677\r\n");
  const std::string empty = dir.path("empty");
  WriteFile(empty, "");
  const std::string bad = dir.path("bad");
  WriteFile(bad, "0011\n\n0x12\n");
  const struct {
    std::vector<std::string> args;
    std::string console;
    // Every case expects kExitFailure unless it names another code.
    int exit_code = kExitFailure;
  } cases[] = {
      {{"-k", missing}, "cannot open pw file " + missing + "\n"},
      {{"-k8", folder}, "cannot open pw file " + folder + "\n"},
      {{"-i", missing}, "cannot open IV file " + missing + "\n"},
      {{"-i", folder}, "cannot open IV file " + folder + "\n"},
      {{"-k", sixteen, "-k", missing}, "cannot open pw file " + missing + "\n"},
      {{"-k", bad}, "pw file " + bad + " line 3: not 1 to 8 hexadecimal digits\n"},
      {{"-i", bad}, "IV file " + bad + " line 3: not 1 to 8 hexadecimal digits\n"},
      {{"-k", eight}, "pw file " + eight + " gives 8 bytes, the key needs 16\n"},
      {{"-k9", eight}, "pw file " + eight + " gives 8 bytes, the key needs 9\n"},
      {{"-k8", eight, "-k12", eight}, "pw file " + eight + " gives 8 bytes, the key needs 12\n"},
      {{"-k", empty}, "pw file " + empty + " gives 0 bytes, the key needs 16\n"},
      {{"-i", eight}, "IV file " + eight + " gives 8 bytes, 16 needed\n"},
      {{"-k8", eight, "-i", sixteen, "-i", empty},
       "IV file " + empty + " gives 0 bytes, 16 needed\n"},
      // The first refusal ends the run: options behind it are not read.
      {{"-k", missing, "-h"}, "cannot open pw file " + missing + "\n"},
      {{"-i", missing, "-t", sixteen}, "cannot open IV file " + missing + "\n"},
      {{"-e", "3", "-k", missing}, "3 eeprom size should be 2's power\n", kExitBadOption},
  };
  for (const auto& c : cases) {
    Settings s;
    std::string console;
    EXPECT_EQ(ReadOptions(c.args, s, &console), c.exit_code) << c.console;
    EXPECT_EQ(console, c.console);
  }
  // The eight-byte file is enough once the key length is 8, also with a later bare -k, which keeps
  // 8.
  EXPECT_EQ(Read({"-k8", eight}).key_length, 8);
  EXPECT_EQ(Read({"-k8", eight, "-k", eight}).key_length, 8);
  // Options before the file act first.
  Settings s;
  std::string console;
  // -h comes before -k, so the usage is printed and the missing pw file is never opened.
  EXPECT_EQ(ReadOptions({"-h", "-k", missing}, s, &console), kExitSuccess);
  EXPECT_EQ(console, kUsage);
  // -t runs the self-test on an all-zero block, because the missing file leaves the block zero,
  // and ends the run before -k is read.
  EXPECT_EQ(ReadOptions({"-t", missing, "-k", missing}, s, &console), kExitFailure);
  EXPECT_EQ(console.rfind("in: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \nout: ", 0), 0u)
      << console;
}

TEST(ReadOptions, BuiltInKeyIsRefusedWhereTheBuildSetsNone) {
  // The cases below hold only when builtin_key() is null.
  ASSERT_EQ(builtin_key(), nullptr) << "tests of the default build expect a build without a key";
  ScratchDir dir;
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string console;
  } cases[] = {
      {{"-s"}, kExitFailure, "no built-in key in this build\n"},
      {{"-p", "-s", "-t", dir.path("none")}, kExitFailure, "no built-in key in this build\n"},
      {{"-s", "-h"}, kExitFailure, "no built-in key in this build\n"},
      {{"-h", "-s"}, kExitSuccess, kUsage},
      {{"-t", dir.path("none"), "-s"},
       kExitFailure,
       "in: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
       "out: 66 e9 4b d4 ef 8a 2c 3b 88 4c fa 59 ca 34 2b 2e \n"},
  };
  // -s fails with its message unless an option before it has already ended the run: -h prints the
  // usage, and -t prints its self-test lines.
  for (const auto& c : cases) {
    Settings s;
    std::string console;
    EXPECT_EQ(ReadOptions(c.args, s, &console), c.exit_code) << c.args[0];
    EXPECT_EQ(console, c.console);
  }
}

TEST(ReadOptions, SelfTestEndsTheRun) {
  ScratchDir dir;
  Settings s;
  std::string console;
  // The self-test ends the run with kExitFailure, so the "-h" behind it prints no usage.
  EXPECT_EQ(ReadOptions({"-p", "-t", dir.path("none"), "-h"}, s, &console), kExitFailure);
  EXPECT_EQ(console.find("romsmith ["), std::string::npos);
}

// read_hex16_file over a pw file of the content, into a buffer of 0xEE
// bytes: what it found, and the 16 bytes of the buffer afterwards.
struct PwFileRead {
  Hex16File file;
  Bytes buffer;
};
// Each call overwrites the same "pw" file. The 0xEE fill shows which buffer bytes were left
// untouched.
PwFileRead ReadPwFile(const ScratchDir& dir, const std::string& content) {
  WriteFile(dir.path("pw"), content);
  unsigned char buffer[16];
  std::memset(buffer, 0xEE, sizeof buffer);
  const Hex16File file = read_hex16_file(dir.path("pw").c_str(), buffer);
  return {file, Bytes(buffer, buffer + 16)};
}

// The bytes read, and the 0xEE bytes of the buffer behind them.
Bytes FilledUp(Bytes head) {
  head.resize(16, 0xEE);
  return head;
}

// A pw or IV file holds lines of 1 to 8 hexadecimal digits; every pair of
// digits is a byte, a digit left alone the high half of one.
TEST(ReadHex16File, LinesOfDigits) {
  const struct {
    std::string content;
    Bytes head;    // the bytes read; the rest keeps 0xEE
    int bad_line;  // 0: the file is taken
  } cases[] = {
      {"00112233\n44556677\n8899aabb\nccddeeff\n", kSixteenBytes, 0},
      {"00112233\r\n44556677\r\n8899aabb\r\nccddeeff\r\n", kSixteenBytes, 0},
      {"00\n11\n22\n33\n44\n55\n66\n77\n88\n99\naa\nbb\ncc\ndd\nee\nff\n", kSixteenBytes, 0},
      {"0011\n223344\n55667788\n99aabbccddeeff\n",
       {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88},
       4},
      {"7\n", {0x70}, 0},
      {"7f\n", {0x7F}, 0},
      {"7f", {0x7F}, 0},
      {"abc\n", {0xAB, 0xC0}, 0},
      {"1234567\n", {0x12, 0x34, 0x56, 0x70}, 0},
      {"\n\nab\n", {0xAB}, 0},
      {"\r\n", {}, 0},
      {"", {}, 0},
      // Lines that are no such number: the file is refused at the first one.
      {"00112233445566778899aabbccddeeff\n", {}, 1},
      {"0x12\n", {}, 1},
      {"12  \n", {}, 1},
      {" a\n", {}, 1},
      {"ab\n12 \n", {0xAB}, 2},
      {"ab\n\t12\n", {0xAB}, 2},
      {"123456789\n", {}, 1},
      {"0011223344", {}, 1},
      {"g1\n", {}, 1},
      {"g1zz34\n", {}, 1},
      {"+1\n", {}, 1},
      {"12\r\r\n", {}, 1},  // CR LF is the line end, the CR before it is text
      {"7F\r", {}, 1},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content.substr(0, 40));
    const PwFileRead read = ReadPwFile(dir, c.content);
    // A bad_line of 0 means the whole file is taken.
    EXPECT_EQ(read.file.status, c.bad_line == 0 ? Hex16File::kRead : Hex16File::kBadLine);
    if (c.bad_line != 0) {
      EXPECT_EQ(read.file.line, c.bad_line);
    }
    // What the lines before a bad one gave is stored; nothing of that line.
    EXPECT_EQ(read.file.bytes, static_cast<int>(c.head.size()));
    EXPECT_EQ(read.buffer, FilledUp(c.head));
  }
}

// Characters are read as they come: a long line, bytes from 0x80 on and a
// NUL are no digits, and a last line needs no line end.
TEST(ReadHex16File, LongLinesHighBytesAndNul) {
  const struct {
    std::string content;
    Bytes head;
    int bad_line;
  } cases[] = {
      {std::string(10000, 'a') + "\n", {}, 1},
      {"ab\n" + std::string(10000, 'a') + "\n", {0xAB}, 2},
      {"\x80\xff\n", {}, 1},
      {"\x80\xff"
       "12\n",
       {},
       1},
      {"12\0"
       "34\n56\n"s,
       {},
       1},
      {"56\n12\0\n"s, {0x56}, 2},
      {"0011223344", {}, 1},
      {"00112233", {0x00, 0x11, 0x22, 0x33}, 0},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content.substr(0, 20));
    const PwFileRead read = ReadPwFile(dir, c.content);
    EXPECT_EQ(read.file.status, c.bad_line == 0 ? Hex16File::kRead : Hex16File::kBadLine);
    // On a read file, line holds the number of the last line read, 1 here.
    EXPECT_EQ(read.file.line, c.bad_line == 0 ? 1 : c.bad_line);
    EXPECT_EQ(read.buffer, FilledUp(c.head));
  }
}

// The line that gives the 16th byte is checked whole; the lines behind it
// are not read.
TEST(ReadHex16File, StopsWithTheLineOfTheSixteenthByte) {
  const struct {
    const char* content;
    Hex16File::Status status;
    int line;
  } cases[] = {
      {"01020304\n05060708\n090a0b0c\n0d0e0f10\n11121314\n", Hex16File::kRead, 4},
      {"01020304\n05060708\n090a0b0c\n0d0e0f10\nnot read at all\n", Hex16File::kRead, 4},
      {"01\n02030405\n06070809\n0a0b0c0d\n0e0f1011\nzz\n", Hex16File::kRead, 5},
      {"01\n02030405\n06070809\n0a0b0c0d\n0e0f10zz\n", Hex16File::kBadLine, 5},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    WriteFile(dir.path("pw"), c.content);
    unsigned char buffer[17];
    std::memset(buffer, 0xEE, sizeof buffer);
    const Hex16File file = read_hex16_file(dir.path("pw").c_str(), buffer);
    EXPECT_EQ(file.status, c.status) << c.content;
    EXPECT_EQ(file.line, c.line) << c.content;
    if (c.status == Hex16File::kRead) {
      EXPECT_EQ(file.bytes, 16);
      for (int i = 0; i < 16; ++i) EXPECT_EQ(buffer[i], i + 1) << c.content << " byte " << i;
    }
    EXPECT_EQ(buffer[16], 0xEE);
  }
}

// A missing file and a directory both give kCannotRead, and no byte of the buffer is written.
TEST(ReadHex16File, FileThatCannotBeReadLeavesTheBuffer) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path("folder"));
  for (const char* name : {"none", "folder"}) {
    unsigned char buffer[16];
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(read_hex16_file(dir.path(name).c_str(), buffer).status, Hex16File::kCannotRead)
        << name;
    EXPECT_EQ(Bytes(buffer, buffer + 16), Bytes(16, 0xEE));
  }
}

// The test block file is read by whole lines.
TEST(ReadTestBlock, WholeLines) {
  // A 32-digit line fills all 16 bytes. After "0011", the 36-digit line is cut at the 16th byte,
  // so "0102" is dropped. A missing file leaves the block all zero.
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

}  // namespace
