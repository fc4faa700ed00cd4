#include "zcode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "image_buffers.h"
#include "image_run_files.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

using namespace std::string_literals;

constexpr unsigned char kUntouched = 0x5A;
constexpr size_t kWatched = 48 * 1024;  // more than the largest bank run of a test

// One expected bank: its four header bytes as they stand in the image and
// the words 1 to S - 1 that a line filled (all others are zero).
struct Bank {
  Bytes header;
  std::map<int, uint32_t> words;
};

struct Expected {
  Bytes image;
  std::string rom;  // zcode.rom as on disk
};

void AddWord(Expected& e, const unsigned char b[4]) {
  char line[16];
  std::snprintf(line, sizeof line, "%02x%02x%02x%02x\r\n", b[0], b[1], b[2], b[3]);
  e.image.insert(e.image.end(), b, b + 4);
  e.rom += line;
}

Expected BanksOf(int bank_size, const std::vector<Bank>& banks) {
  Expected e;
  for (const Bank& bank : banks) {
    AddWord(e, bank.header.data());
    for (int k = 1; k < bank_size; ++k) {
      const auto it = bank.words.find(k);
      const uint32_t w = it == bank.words.end() ? 0 : it->second;
      const unsigned char b[4] = {
          static_cast<unsigned char>(w >> 24), static_cast<unsigned char>(w >> 16),
          static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w)};
      AddWord(e, b);
    }
  }
  return e;
}

const Bytes kConstantHeader = {0x20, 0x20, 0x00, 0x40};

// The listing of the worked example: two banks, lines out of order.
const char kExampleListing[] =
    "org 0x10000\r\n"
    "10001 aaaaaaaa nop\r\n"
    "10002 bbbbbbbb add r1, r2\r\n"
    "20001 cccccccc jmp back\r\n"
    "1003f eeeeeeee ret\r\n"
    "\r\n";

class ZcodeBanks : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::chdir(dir_.root().c_str()), 0); }
  void TearDown() override {
    std::memset(image_buffer, 0, kWatched);
    std::filesystem::current_path(home_);
  }

  // Runs the banks at the image start; returns the console text.
  std::string Run(int bank_mode, int checksum_flag) {
    forget_run_files();  // each call is a run of its own
    std::memset(image_buffer, kUntouched, kWatched);
    testing::internal::CaptureStdout();
    end_ = build_zcode_banks(image_buffer, bank_mode, checksum_flag);
    commit_outputs();
    return testing::internal::GetCapturedStdout();
  }

  Bytes Written() const { return Bytes(image_buffer, end_); }

  // Nothing behind the returned cursor was touched.
  void ExpectRestUntouched() const {
    for (const unsigned char* p = end_; p < image_buffer + kWatched; ++p)
      ASSERT_EQ(*p, kUntouched) << "byte " << (p - image_buffer);
  }

  std::filesystem::path home_ = std::filesystem::current_path();
  ScratchDir dir_;
  unsigned char* end_ = nullptr;
};

TEST_F(ZcodeBanks, ExampleListingByModeAndChecksum) {
  const Bytes bank1_sum = {0xCC, 0xCC, 0xCC, 0xCC};
  const Bytes bank0_sum = {0x53, 0x55, 0x55, 0x55};  // aaaaaaaa + bbbbbbbb + eeeeeeee, LE
  const std::map<int, uint32_t> bank1 = {{1, 0xCCCCCCCC}};
  const std::map<int, uint32_t> bank0 = {{1, 0xAAAAAAAA}, {2, 0xBBBBBBBB}, {63, 0xEEEEEEEE}};
  struct Case {
    const char* option;
    int bank_mode, checksum_flag, bank_size;
    Bytes header1, header0;
  } cases[] = {
      {"-z1", 1, 1, 64, bank1_sum, bank0_sum},
      {"-z", 1, 0, 64, kConstantHeader, kConstantHeader},
      {"-z2", 2, 1, 128, bank1_sum, bank0_sum},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    WriteFile("program.lis", kExampleListing);
    const std::string console = Run(c.bank_mode, c.checksum_flag);
    const Expected e = BanksOf(c.bank_size, {{c.header1, bank1}, {c.header0, bank0}});
    ASSERT_EQ(e.image.size(), 2u * c.bank_size * 4);  // 512 or 1024 bytes
    EXPECT_EQ(console, "max=1\n");
    EXPECT_EQ(end_, image_buffer + e.image.size());
    EXPECT_EQ(Written(), e.image);
    EXPECT_EQ(ReadBytes("zcode.rom"), e.rom);
    ExpectRestUntouched();
  }
}

TEST_F(ZcodeBanks, ExampleGivesTheSpelledOutFirstLinesOfZcodeRom) {
  WriteFile("program.lis", kExampleListing);
  Run(1, 1);
  const std::string rom = ReadBytes("zcode.rom");
  std::string bank1 = "cccccccc\r\ncccccccc\r\n";
  for (int i = 0; i < 62; ++i) bank1 += "00000000\r\n";
  const std::string bank0_start = "53555555\r\naaaaaaaa\r\nbbbbbbbb\r\n00000000\r\n";
  EXPECT_EQ(rom.substr(0, bank1.size()), bank1);
  EXPECT_EQ(rom.substr(bank1.size(), bank0_start.size()), bank0_start);
  EXPECT_EQ(rom.size(), 128u * 10);
  EXPECT_EQ(rom.substr(rom.size() - 10), "eeeeeeee\r\n");
}

TEST_F(ZcodeBanks, ChecksumHeaderSumsTheWordsReadLeastSignificantByteFirst) {
  // Read LE: 01000000 + ff000000 + 78563412 = 78563412 (mod 2^32).
  WriteFile("program.lis",
            "10001 00000001 a\r\n"
            "10002 000000ff b\r\n"
            "1003f 12345678 c\r\n");
  EXPECT_EQ(Run(1, 1), "max=0\n");
  const Expected e =
      BanksOf(64, {{{0x12, 0x34, 0x56, 0x78}, {{1, 0x1}, {2, 0xFF}, {63, 0x12345678}}}});
  EXPECT_EQ(Written(), e.image);
  EXPECT_EQ(ReadBytes("zcode.rom").substr(0, 30), "12345678\r\n00000001\r\n000000ff\r\n");
}

TEST_F(ZcodeBanks, TakesOnlyBankedInstructionLines) {
  std::string long_line = "10009 99999999 ";
  long_line.resize(99, 'x');  // the read ends here; the rest is not read
  long_line += "1000a 0000abcd behind a long line\r\n";
  WriteFile("program.lis",
            "\r\n"
            "0000 12345678 nop\r\n"           // below the banks
            "10000 12345678 nop\r\n"          // 0x10000 itself is not banked
            "80010001 12345678 nop\r\n"       // negative as a signed address
            "10003 123\r\n"                   // ten characters with its line end
            "10004 1234\r\n"                  // eleven: taken
            "10005 abcdef01 loop: jmp x\r\n"  // a colon anywhere
            "10006          \r\n"             // no word behind the address
            "10006 zzzzzzzz nop\r\n"          // no hexadecimal word
            "10007 123456789ab nop\r\n"       // eleven digits: the first eight
            " \t10008\t87654321 nop\r\n"      // white space before and between
            "10001 11111111 nop\r\n"
            "10001 22222222 nop\r\n"  // the later line replaces the word
                + long_line);
  EXPECT_EQ(Run(1, 0), "max=0\n");
  const Expected e = BanksOf(
      64, {{kConstantHeader,
            {{1, 0x22222222}, {4, 0x1234}, {7, 0x12345678}, {8, 0x87654321}, {9, 0x99999999}}}});
  EXPECT_EQ(Written(), e.image);
  EXPECT_EQ(ReadBytes("zcode.rom"), e.rom);
  ExpectRestUntouched();
}

TEST_F(ZcodeBanks, HighBytesNulLongLinesAndNoFinalLineEnd) {
  WriteFile("program.lis",
            "10001 aaaaaaaa \xe9\xff nop\r\n"  // text behind the word is not read
            "10002 bb\0bbbbbb nop\r\n"         // the NUL leaves eight characters
            "\x80\x81 10003 cccccccc\r\n"      // no address at the start
            "10004 dddddddd "s +
                std::string(10000, 'x') +  // read up to the 99th character
                "\r\n"
                "10005 eeeeeeee");  // no line end
  EXPECT_EQ(Run(1, 0), "max=0\n");
  const Expected e =
      BanksOf(64, {{kConstantHeader, {{1, 0xAAAAAAAA}, {4, 0xDDDDDDDD}, {5, 0xEEEEEEEE}}}});
  EXPECT_EQ(Written(), e.image);
  EXPECT_EQ(ReadBytes("zcode.rom"), e.rom);
  ExpectRestUntouched();

  // Read back without program.lis, a long line is the word of its first 99
  // characters.
  std::remove("program.lis");
  WriteFile("zcode.rom",
            "\x80\n12\0"
            "34\n"s +
                std::string(10000, '1') + "\nabc");
  Run(1, 0);
  EXPECT_EQ(Written(),
            (Bytes{0, 0, 0, 0, 0, 0, 0, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x0A, 0xBC}));
  ExpectRestUntouched();
}

TEST_F(ZcodeBanks, ListingWithoutBankedLinesGivesOneEmptyBank) {
  struct Case {
    const char* listing;
    int checksum_flag;
    Bytes header;
  } cases[] = {
      {"", 1, {0, 0, 0, 0}},
      {"", 0, kConstantHeader},
      {"org 0x0000\r\n0000 12345678 nop\r\n\r\n", 1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.checksum_flag);
    WriteFile("program.lis", c.listing);
    EXPECT_EQ(Run(1, c.checksum_flag), "max=0\n");
    const Expected e = BanksOf(64, {{c.header, {}}});
    EXPECT_EQ(Written(), e.image);
    EXPECT_EQ(ReadBytes("zcode.rom"), e.rom);
    ExpectRestUntouched();
  }
}

TEST_F(ZcodeBanks, HighestBankThatFitsTheTable) {
  struct Case {
    const char* listing;
    int bank_mode, bank_size, max;
  } cases[] = {
      {"9c003f 0000abcd nop\r\n", 1, 64, 155},  // 156 banks of 64 words
      {"4e007f 0000abcd nop\r\n", 2, 128, 77},  // 78 banks of 128 words
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bank_mode);
    WriteFile("program.lis", c.listing);
    EXPECT_EQ(Run(c.bank_mode, 0), "max=" + std::to_string(c.max) + "\n");
    std::vector<Bank> banks(c.max + 1, Bank{kConstantHeader, {}});
    banks.front().words[c.bank_size - 1] = 0xABCD;
    const Expected e = BanksOf(c.bank_size, banks);
    EXPECT_EQ(Written(), e.image);
    EXPECT_EQ(ReadBytes("zcode.rom"), e.rom);
  }
}

TEST_F(ZcodeBanks, WithoutListingTakesAnEarlierZcodeRomAsItStands) {
  const std::string rom = "20200040\r\n000000aa\r\n12345678\r\n";
  WriteFile("zcode.rom", rom);
  EXPECT_EQ(Run(1, 1), "");
  EXPECT_EQ(Written(), (Bytes{0x20, 0x20, 0x00, 0x40, 0, 0, 0, 0xAA, 0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(ReadBytes("zcode.rom"), rom);
  ExpectRestUntouched();
}

TEST_F(ZcodeBanks, FallbackReadsEachLineByTheUnsignedConversion) {
  std::string long_line(99, '1');
  WriteFile("zcode.rom",
            "  0x1F\r\n"     // white space and prefix
            "zz\r\n"         // no digits
            "123456789\r\n"  // beyond 32 bits
            "-2\r\n"         // wraps
            "\r\n"           // an empty line is a word too
            "abcdefgh\n" +   // stops at the first other character
                long_line +
                "2\n");  // 99 characters a read: the '2' is not read
  Run(2, 0);
  EXPECT_EQ(Written(),
            (Bytes{0,    0,    0, 0x1F, 0, 0, 0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                   0xFF, 0xFE, 0, 0,    0, 0, 0x00, 0xAB, 0xCD, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF}));
  ExpectRestUntouched();
}

TEST_F(ZcodeBanks, EarlierRunsZcodeRomRebuildsTheSameBanks) {
  WriteFile("program.lis", kExampleListing);
  Run(2, 1);
  const Bytes first = Written();
  const std::string rom = ReadBytes("zcode.rom");
  std::remove("program.lis");
  EXPECT_EQ(Run(1, 0), "");
  EXPECT_EQ(Written(), first);
  EXPECT_EQ(ReadBytes("zcode.rom"), rom);
}

TEST_F(ZcodeBanks, NeitherFileWritesNothing) {
  EXPECT_EQ(Run(1, 1), "");
  EXPECT_EQ(end_, image_buffer);
  EXPECT_FALSE(std::filesystem::exists("zcode.rom"));
  ExpectRestUntouched();
}

TEST_F(ZcodeBanks, EmptyZcodeRomWritesNothing) {
  WriteFile("zcode.rom", "");
  EXPECT_EQ(Run(1, 1), "");
  EXPECT_EQ(end_, image_buffer);
  ExpectRestUntouched();
}

TEST_F(ZcodeBanks, FallbackTakesAFullTable) {
  std::string rom;
  for (int i = 0; i < 10000; ++i) rom += "0000ffff\r\n";
  WriteFile("zcode.rom", rom);
  Run(1, 0);
  EXPECT_EQ(end_, image_buffer + 40000);
  EXPECT_EQ(Bytes(image_buffer + 39996, end_), (Bytes{0, 0, 0xFF, 0xFF}));
  ExpectRestUntouched();
}

// Refusals: one line on standard output and exit code 1. The statement
// sends standard output to the error stream, which the death test reads.
using ZcodeBanksDeathTest = ZcodeBanks;

void RunToStderr(int bank_mode, int checksum_flag) {
  std::fflush(stdout);
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  build_zcode_banks(image_buffer, bank_mode, checksum_flag);
}

TEST_F(ZcodeBanksDeathTest, RefusesWordsThatWouldBeLostOrMisplaced) {
  struct Case {
    const char* line;
    int bank_mode;
    const char* message;
  } cases[] = {
      {"20000 11111111 nop\r\n", 1, "zcode word at 20000 lies under the header of bank 1"},
      {"30000 11111111 nop\r\n", 2, "zcode word at 30000 lies under the header of bank 2"},
      {"10040 11111111 nop\r\n", 1, "zcode word at 10040 lies beyond the 64 words of bank 0"},
      {"2ffff 11111111 nop\r\n", 1, "zcode word at 2ffff lies beyond the 64 words of bank 1"},
      {"10080 11111111 nop\r\n", 2, "zcode word at 10080 lies beyond the 128 words of bank 0"},
      {"9d0001 11111111 nop\r\n", 1,
       "zcode word at 9d0001: bank 156 does not fit the 10000 words of the zcode table"},
      {"4f0001 11111111 nop\r\n", 2,
       "zcode word at 4f0001: bank 78 does not fit the 10000 words of the zcode table"},
      {"7fff0001 11111111 nop\r\n", 1,
       "zcode word at 7fff0001: bank 32766 does not fit the 10000 words of the zcode table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteFile("program.lis", std::string("10001 aaaaaaaa nop\r\n") + c.line);
    EXPECT_EXIT(RunToStderr(c.bank_mode, 1), ::testing::ExitedWithCode(kExitFailure),
                std::string("^") + c.message + "\n$");
    EXPECT_FALSE(std::filesystem::exists("zcode.rom"));
  }
}

// An address of more than eight digits does not fit 32 bits (its leading
// digits would be lost): the run ends, naming the line.
TEST_F(ZcodeBanksDeathTest, RefusesAddressesOfMoreThanEightDigits) {
  struct Case {
    std::string listing;
    const char* message;
  } cases[] = {
      {"10001 aaaaaaaa nop\r\n100010001 aaaaaaaa op\r\n",
       "program.lis: line 2 has an address of more than 8 hexadecimal digits"},
      {"0x100000000 aaaaaaaa op\r\n",
       "program.lis: line 1 has an address of more than 8 hexadecimal digits"},
      {" 000010001\taaaaaaaa op\r\n",
       "program.lis: line 1 has an address of more than 8 hexadecimal digits"},
      // A line longer than one read, and a NUL, count as one line each.
      {"10001 aaaaaaaa "s + std::string(200, 'x') + "\r\n10002 bb\0bbbbbb nop\r\n\r\n"s +
           "100000002 bbbbbbbb op",
       "program.lis: line 4 has an address of more than 8 hexadecimal digits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WriteFile("program.lis", c.listing);
    EXPECT_EXIT(RunToStderr(1, 1), ::testing::ExitedWithCode(kExitFailure),
                std::string("^") + c.message + "\n$");
    EXPECT_FALSE(std::filesystem::exists("zcode.rom"));
  }
}

// Only lines that give an address and a word are held to eight digits.
TEST_F(ZcodeBanks, LongHexadecimalWordsOfOtherLinesAreSkipped) {
  WriteFile("program.lis",
            "decadefacade note\r\n"
            "100010001 zz\r\n"
            "0x00010002 12345678 op\r\n");
  EXPECT_EQ(Run(1, 0), "max=0\n");
  EXPECT_EQ(Written(), BanksOf(64, {{kConstantHeader, {{2, 0x12345678}}}}).image);
}

TEST_F(ZcodeBanksDeathTest, RefusesAZcodeRomBeyondTheTable) {
  std::string rom;
  for (int i = 0; i < 10001; ++i) rom += "00000001\r\n";
  WriteFile("zcode.rom", rom);
  EXPECT_EXIT(RunToStderr(1, 0), ::testing::ExitedWithCode(kExitFailure),
              "^zcode.rom: line 10001 is beyond the 10000 words of the zcode table\n$");
}

TEST_F(ZcodeBanksDeathTest, RefusesAZcodeRomThatCannotBeCreated) {
  WriteFile("program.lis", kExampleListing);
  std::filesystem::create_directory("zcode.rom");
  EXPECT_EXIT(RunToStderr(1, 1), ::testing::ExitedWithCode(kExitFailure),
              "^cannot create zcode.rom\n$");
}

TEST_F(ZcodeBanksDeathTest, RefusesAZcodeRomThatCannotBeWritten) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteFile("program.lis", kExampleListing);
  std::filesystem::create_symlink("/dev/full", "zcode.rom");
  EXPECT_EXIT(RunToStderr(1, 1), ::testing::ExitedWithCode(kExitFailure),
              "^max=1\ncannot write zcode.rom\n$");
}

TEST_F(ZcodeBanksDeathTest, RefusesBanksBeyondTheImageBuffer) {
  WriteFile("program.lis", kExampleListing);
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        build_zcode_banks(image_buffer + kImageBufferSize - 508, 1, 1);
      },
      ::testing::ExitedWithCode(kExitFailure),
      "^max=1\nzcode banks do not fit the image buffer\n$");
}

}  // namespace
