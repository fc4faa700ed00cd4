/*
 * Tests the step that turns a list file and a ucode file into program.lis, romcode.rom and
 * ramcode.rom and prints the last RAM and ROM addresses. Each test runs in its own scratch
 * directory, writes both inputs, calls WriteProgramFiles and then CommitFinalOutputs, and reads
 * the outputs back. Expected ROM files are rebuilt by Romcode with a bit-by-bit CRC, and ucode
 * files are built by Ucode from fixed-width binary records. Death tests check the fatal exit codes
 * when an output would overwrite an input, when an output cannot be created or written, or when an
 * input cannot be read.
 */
#include "listing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics.h"
#include "exit_status.h"
#include "fatal_line.h"
#include "run_files.h"
#include "run_settings.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

// Gives eight zero-padded lowercase hex digits, the form of each line in the ROM and RAM files.
std::string Hex8(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// One ucode record on disk: bit 31 first, then CR LF.
std::string Record(uint32_t value) {
  // Each record is 34 bytes, so record n starts at byte 34 * n; for the value 5 it is 29 zeros,
  // then 101, then CR LF.
  std::string record;
  for (int bit = 31; bit >= 0; --bit) record += ((value >> bit) & 1u) ? '1' : '0';
  return record + "\r\n";
}

// Keeps every record 34 bytes long so that later records stay at their offsets.
const std::string kNulFiller = std::string(32, '\0') + "\r\n";

// CRC-16/CCITT-FALSE bit by bit, as the check word is defined.
int BitwiseCrc(int crc, uint8_t byte) {
  // The byte enters the high half of the 16-bit register and is shifted out top bit first; the
  // mask drops the bits pushed above bit 15.
  unsigned r = static_cast<unsigned>(crc) ^ (static_cast<unsigned>(byte) << 8);
  for (int bit = 0; bit < 8; ++bit) r = (r & 0x8000u) ? ((r << 1) ^ 0x1021u) : (r << 1);
  return static_cast<int>(r & 0xFFFFu);
}

// romcode.rom from the rules: the ROM words, zero words for fillCount
// addresses, then the check word over all of them and two zero bytes.
std::string Romcode(const std::vector<uint32_t>& words, uint32_t fillCount) {
  std::string text;
  // Starts from 0xFFFF, and each word feeds the CRC its four bytes from the highest; the two zero
  // bytes after all the words yield the check word. With no words and fillCount 0x7FFF the file
  // has 0x8000 lines of 10 bytes, as the empty-list test checks.
  int crc = 0xFFFF;
  auto add = [&](uint32_t word) {
    text += Hex8(word) + "\r\n";
    for (int shift = 24; shift >= 0; shift -= 8)
      crc = BitwiseCrc(crc, static_cast<uint8_t>(word >> shift));
  };
  for (uint32_t word : words) add(word);
  for (uint32_t i = 0; i < fillCount; ++i) add(0);
  crc = BitwiseCrc(BitwiseCrc(crc, 0), 0);
  return text + Hex8(static_cast<uint32_t>(crc)) + "\r\n";
}

// Runs the step in a scratch working directory over a list file and a ucode
// file written as given.
class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test runs in a fresh scratch directory, so the fixed input and output names of one test
    // never meet another's; TearDown restores the previous directory.
    ResetRunState();
    saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.root());
  }
  void TearDown() override { std::filesystem::current_path(saved); }

  // Returns the console output; the list lines get CR LF line ends.
  std::string Run(const std::vector<std::string>& listLines, const std::string& ucode) {
    std::string list;
    for (const std::string& line : listLines) list += line + "\r\n";
    WriteFile("prog.list", list);
    WriteFile("prog.rom", ucode);
    // Standard output is captured across both calls, so the returned text holds everything either
    // of them prints.
    testing::internal::CaptureStdout();
    WriteProgramFiles("prog.list", "prog.rom");
    CommitFinalOutputs();
    return testing::internal::GetCapturedStdout();
  }

  // A ucode file whose records at the given addresses hold the given words;
  // every other record up to the highest address is a filler record.
  static std::string Ucode(const std::vector<std::pair<uint32_t, uint32_t>>& words) {
    // size is one past the highest address, so {{0x10, a}, {0x1f, b}} gives 32 records, 30 of them
    // fillers.
    uint32_t size = 0;
    for (const auto& w : words) size = std::max(size, w.first + 1);
    std::vector<std::string> records(size, kNulFiller);
    for (const auto& w : words) records[w.first] = Record(w.second);
    std::string file;
    for (const std::string& record : records) file += record;
    return file;
  }

  static std::string Lis() { return ReadBytes("program.lis"); }
  static std::string Rom() { return ReadBytes("romcode.rom"); }
  static std::string Ram() { return ReadBytes("ramcode.rom"); }

  ScratchDir dir;
  std::filesystem::path saved;
};

TEST_F(ListingTest, EmptyListFileGivesOneEmptyLineAndAFullZeroFill) {
  // Even an empty list file yields one empty CR LF line in program.lis, and the ROM is 0x7FFF zero
  // words plus the check word.
  const std::string console = Run({}, "");
  EXPECT_EQ(console, "file prog.rom\nlast ram addr is 0 , rom addr is 0\n");
  EXPECT_EQ(Lis(), "\r\n");
  EXPECT_EQ(Ram(), "");
  const std::string rom = Romcode({}, 0x7FFF);
  EXPECT_EQ(Rom(), rom);
  EXPECT_EQ(rom.substr(rom.size() - 10), "00001d0f\r\n");
  EXPECT_EQ(rom.size(), 0x8000u * 10);
}

TEST_F(ListingTest, MissingListFileGivesNoLinesAtAll) {
  WriteFile("prog.rom", "");
  testing::internal::CaptureStdout();
  // Unlike an empty list file, a missing one is not fatal, and it leaves program.lis with no line
  // at all.
  WriteProgramFiles("absent.list", "prog.rom");
  CommitFinalOutputs();
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console, "file prog.rom\nlast ram addr is 0 , rom addr is 0\n");
  EXPECT_EQ(Lis(), "");
  EXPECT_EQ(Ram(), "");
  EXPECT_EQ(Rom(), Romcode({}, 0x7FFF));
}

TEST_F(ListingTest, InstructionLabelAndTextLinesOfARomSection) {
  const std::string console = Run(
      {
          "              org 0x10",
          ":      000003 start:",
          "0x10 000004 add r1, 5 ",
          "0x1f 000042 mov forgot ",
          "              end",
      },
      Ucode({{0x10, 0xCAFE}, {0x1f, 0x12345678}}));
  // A label line lists as an empty line followed by the label. An instruction line lists its
  // address in four hex digits, then its ucode word. The ROM holds only the two listed words, with
  // none for the unlisted addresses before them, followed by 0x7FFE - 0x1f zeros.
  EXPECT_EQ(Lis(),
            "              org 0x10\r\n"
            "\r\n"
            "start:\r\n"
            "0010 0000cafe add r1, 5 \r\n"
            "001f 12345678 mov forgot \r\n"
            "              end\r\n"
            "\r\n");
  EXPECT_EQ(Ram(), "");
  EXPECT_EQ(Rom(), Romcode({0xCAFE, 0x12345678}, 0x7FFE - 0x1f));
  EXPECT_EQ(console, "file prog.rom\nlast ram addr is 0 , rom addr is 1f\n");
}

TEST_F(ListingTest, AddressesFrom0x10000AreListedWithFiveDigits) {
  Run({"              org 0x10000", "0x10000 000002 nop "}, Ucode({{0x10000, 7}}));
  EXPECT_EQ(Lis(), "              org 0x10000\r\n10000 00000007 nop \r\n\r\n");
  EXPECT_EQ(Rom(), Romcode({7}, 0));  // above 0x7FFE: no fill
}

TEST_F(ListingTest, RomSectionFromZeroTo0x7FFEGivesExactly0x8000Lines) {
  // Every address from 0 to 0x7FFE is listed, each with a six-digit source number. No fill
  // remains, so the ROM is 0x7FFF words plus the check word, 0x8000 lines in all.
  std::vector<std::string> list = {"              org 0"};
  std::vector<std::pair<uint32_t, uint32_t>> records;
  std::vector<uint32_t> words;
  char line[64];
  for (uint32_t a = 0; a <= 0x7FFE; ++a) {
    std::snprintf(line, sizeof line, "0x%x %.6u w ", a, a + 2);
    list.push_back(line);
    records.push_back({a, a * 0x9E3779B9u});
    words.push_back(a * 0x9E3779B9u);
  }
  Run(list, Ucode(records));
  EXPECT_EQ(Rom(), Romcode(words, 0));
  EXPECT_EQ(Rom().size(), 0x8000u * 10);
}

TEST_F(ListingTest, RomSectionFromZeroTo0x10IsFilledUpTo0x7FFE) {
  // Seventeen words at 0 to 0x10, then 0x7FFE - 0x10 = 0x7FEE zero words, then the check word:
  // 0x11 + 0x7FEE + 1 lines.
  std::vector<std::string> list = {"              org 0x0"};
  std::vector<std::pair<uint32_t, uint32_t>> records;
  std::vector<uint32_t> words;
  char line[64];
  for (uint32_t a = 0; a <= 0x10; ++a) {
    std::snprintf(line, sizeof line, "0x%x %.6u w ", a, a + 2);
    list.push_back(line);
    records.push_back({a, 0x01010101u * a});
    words.push_back(0x01010101u * a);
  }
  Run(list, Ucode(records));
  const std::string rom = Rom();
  EXPECT_EQ(rom, Romcode(words, 0x7FEE));
  EXPECT_EQ(rom.size(), (0x11u + 0x7FEEu + 1u) * 10);
}

TEST_F(ListingTest, SingleWordAt0x7FFEGivesTwoLines) {
  // At 0x7FFE the fill count is zero, so the file is just the word and its check word.
  Run({"              org 0x7ffe", "0x7ffe 000002 w "}, Ucode({{0x7FFE, 0x12345678}}));
  EXPECT_EQ(Rom(), "12345678\r\n00003937\r\n");
}

TEST_F(ListingTest, RamSectionLastCountsTheFillFromTheLastRamAddress) {
  // org 0 starts a ROM section for addresses 0 to 9, and org 0x00001000 starts a RAM section whose
  // words go to ramcode.rom as hex lines. The fill after the ROM words counts from 0x1005, the
  // last address overall. The console warns because the last RAM address is at least 0x800.
  std::vector<std::string> list = {"              org 0"};
  std::vector<std::pair<uint32_t, uint32_t>> records;
  std::vector<uint32_t> romWords;
  std::string ram;
  char line[64];
  for (uint32_t a = 0; a <= 9; ++a) {
    std::snprintf(line, sizeof line, "0x%x %.6u rom ", a, a + 2);
    list.push_back(line);
    records.push_back({a, 0xA0 + a});
    romWords.push_back(0xA0 + a);
  }
  list.push_back("              org 0x00001000");
  for (uint32_t a = 0x1000; a <= 0x1005; ++a) {
    std::snprintf(line, sizeof line, "0x%x %.6u ram ", a, a);
    list.push_back(line);
    records.push_back({a, 0xB00 + a});
    ram += Hex8(0xB00 + a) + "\r\n";
  }
  const std::string console = Run(list, Ucode(records));
  EXPECT_EQ(Ram(), ram);
  EXPECT_EQ(Rom(), Romcode(romWords, 0x7FFE - 0x1005));  // RAM words leave the CRC alone
  EXPECT_EQ(console, "file prog.rom\nlast ram addr is 1005 Warning!!, rom addr is 1005\n");
}

TEST_F(ListingTest, RamWarningStartsAt0x800) {
  struct Case {
    const char* address;
    uint32_t value;
    const char* console;
  };
  // 0x7FF is the last RAM address without the warning and 0x800 the first with it; in both cases
  // the word goes to RAM and the ROM holds only the fill.
  const Case cases[] = {
      {"0x7ff", 0x7FF, "file prog.rom\nlast ram addr is 7ff , rom addr is 7ff\n"},
      {"0x800", 0x800, "file prog.rom\nlast ram addr is 800 Warning!!, rom addr is 800\n"},
  };
  for (const Case& c : cases) {
    const std::string console = Run(
        {"              org 0x0000", std::string(c.address) + " 000002 w "}, Ucode({{c.value, 1}}));
    EXPECT_EQ(console, c.console);
    EXPECT_EQ(Ram(), "00000001\r\n");
    EXPECT_EQ(Rom(), Romcode({}, 0x7FFE - c.value));
  }
}

TEST_F(ListingTest, OrgAddressTextDecidesTheSection) {
  struct Case {
    const char* org;
    bool ram;
  };
  // Only the exact texts org 0x0000 and org 0x00001000 open a RAM section. Every other org line,
  // even borg, sends the following word back to ROM after the first line's org 0x0000.
  const Case cases[] = {
      {"              org 0x0000", true},  {"              org 0x00001000", true},
      {"              org 0x0", false},    {"              org 0", false},
      {"              org 0X0000", false}, {"              org 0x00010000", false},
      {"              borg", false},
  };
  for (const Case& c : cases) {
    Run({"              org 0x0000", c.org, "0x3 000005 w "}, Ucode({{3, 0x33}}));
    EXPECT_EQ(Ram(), c.ram ? "00000033\r\n" : "") << c.org;
    EXPECT_EQ(Rom(), c.ram ? Romcode({}, 0x7FFE - 3) : Romcode({0x33}, 0x7FFE - 3)) << c.org;
  }
}

TEST_F(ListingTest, OrgInsideAnInstructionDecidesTheSectionForItselfAndWhatFollows) {
  // The instruction text forget contains org, so that line acts as an org that is not a RAM one.
  // Word 0 goes to RAM, while words 1 and 2 go to ROM.
  Run(
      {
          "              org 0x0000",
          "0x0 000002 ld a ",
          "0x1 000003 ld forget ",
          "0x2 000004 ld b ",
      },
      Ucode({{0, 0x10}, {1, 0x11}, {2, 0x12}}));
  EXPECT_EQ(Ram(), "00000010\r\n");
  EXPECT_EQ(Rom(), Romcode({0x11, 0x12}, 0x7FFE - 2));
}

TEST_F(ListingTest, UnreadableRecordGivesZeroAndSoDoesEveryLaterOne) {
  // Record 5 lies beyond the end of the file; record 1 exists.
  Run({"              org 0", "0x0 000002 a ", "0x5 000003 b ", "0x1 000004 c "},
      Ucode({{0, 0xAA}, {1, 0xBB}, {2, 0xCC}}));
  // Record 0 reads as 0xaa and record 5 fails; record 1, though present, then reads as zero too.
  EXPECT_EQ(Lis(),
            "              org 0\r\n"
            "0000 000000aa a \r\n"
            "0005 00000000 b \r\n"
            "0001 00000000 c \r\n"
            "\r\n");
}

TEST_F(ListingTest, FillerRecordsAndMissingUcodeFileGiveZeroWords) {
  // substr(0, 34) keeps the filler at record 0, and record 1 becomes 32 x characters, which reads
  // as a zero word.
  Run({"              org 0", "0x1 000002 a "},
      Ucode({{1, 5}}).substr(0, 34) + std::string(32, 'x') + "\r\n");
  EXPECT_EQ(Lis(), "              org 0\r\n0001 00000000 a \r\n\r\n");
  // With prog.rom removed the step still runs and lists the same zero word.
  std::remove("prog.rom");
  testing::internal::CaptureStdout();
  WriteProgramFiles("prog.list", "prog.rom");
  CommitFinalOutputs();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Lis(), "              org 0\r\n0001 00000000 a \r\n\r\n");
}

TEST_F(ListingTest, ListLineOfMoreThan299CharactersEndsTheReading) {
  // The list line's prefix 0x0 000002 is 11 characters, so 288 of the z's fall within the 299 and
  // follow the address and word. The ROM holds only word 1, filled up to 0x7FFE.
  const std::string longText(320, 'z');
  Run({"              org 0", "0x0 000002 " + longText, "0x1 000003 never "},
      Ucode({{0, 1}, {1, 2}}));
  // The first 299 characters are handled; no line, not even the final empty
  // one, follows.
  EXPECT_EQ(Lis(), "              org 0\r\n0000 00000001 " + longText.substr(0, 299 - 11) + "\r\n");
  EXPECT_EQ(Rom(), Romcode({1}, 0x7FFE));
}

using ListingDeathTest = ListingTest;

// The outputs of the step, each with the code that ends the run when it
// cannot be written.
struct Output {
  const char* name;
  FatalCode code;
};
// Both ROM files share fatalCreateBinFile; only program.lis has its own code.
const Output kOutputs[] = {{"program.lis", fatalCreateListFile},
                           {"romcode.rom", fatalCreateBinFile},
                           {"ramcode.rom", fatalCreateBinFile}};

TEST_F(ListingDeathTest, UcodeFileBearingAnOutputNameIsRefusedBeforeAnyFileIsCreated) {
  // Each output name given as the ucode file must end the run with fatalCreateBinFile, leave that
  // file's bytes as they were, and create none of the other outputs.
  for (const Output& ucode : kOutputs) {
    const char* name = ucode.name;
    WriteFile("prog.list", "");
    WriteFile(name, Record(1));
    EXPECT_EXIT(WriteProgramFiles("prog.list", name),
                ::testing::ExitedWithCode(ExitStatusOf(fatalCreateBinFile)),
                FatalPattern(fatalCreateBinFile));
    EXPECT_EQ(ReadBytes(name), Record(1)) << name;
    for (const Output& output : kOutputs) {
      if (std::string(output.name) != name) {
        EXPECT_FALSE(std::filesystem::exists(output.name)) << output.name;
      }
    }
    std::remove(name);
  }
  // The same file under another name.
  WriteFile("romcode.rom", Record(1));
  // ./romcode.rom differs from romcode.rom as text, so the refusal does not rest on the name text
  // alone.
  EXPECT_EXIT(WriteProgramFiles("prog.list", "./romcode.rom"),
              ::testing::ExitedWithCode(ExitStatusOf(fatalCreateBinFile)),
              FatalPattern(fatalCreateBinFile));
  EXPECT_EQ(ReadBytes("romcode.rom"), Record(1));
}

// A link at an output's name that leads to the list file: the step ends
// before the list file loses anything.
TEST_F(ListingDeathTest, OutputOverTheListFileIsRefused) {
  const std::string list = "              org 0\r\n0x0 000002 a \r\n";
  for (const Output& output : kOutputs) {
    WriteFile("prog.list", list);
    WriteFile("prog.rom", Record(1));
    // Each output in turn is a link to prog.list. The message names the output, the exit code is
    // that output's own, and the list bytes stay unchanged.
    ASSERT_EQ(symlink("prog.list", output.name), 0);
    EXPECT_EXIT(WriteProgramFiles("prog.list", "prog.rom"),
                ::testing::ExitedWithCode(ExitStatusOf(output.code)),
                "^" + Literally(std::string(output.name) + " is the same file as prog.list\n") +
                    FatalPattern(output.code) + "$");
    EXPECT_EQ(ReadBytes("prog.list"), list) << output.name;
    std::remove(output.name);
  }
}

TEST_F(ListingDeathTest, AReadErrorEndsTheStep) {
  // Address 0 of the process's own memory cannot be read: an I/O error.
  WriteFile("prog.list", "              org 0\r\n0x0 000002 a \r\n");
  ASSERT_EQ(symlink("/proc/self/mem", "broken.rom"), 0);
  EXPECT_EXIT(WriteProgramFiles("prog.list", "broken.rom"),
              ::testing::ExitedWithCode(ExitStatusOf(fatalSystemError)),
              FatalPattern(fatalSystemError) + "$");
  // Read as the list file, the same unreadable link ends the run with fatalOpenListFile rather
  // than fatalSystemError.
  WriteFile("prog.rom", Record(1));
  EXPECT_EXIT(WriteProgramFiles("broken.rom", "prog.rom"),
              ::testing::ExitedWithCode(ExitStatusOf(fatalOpenListFile)),
              FatalPattern(fatalOpenListFile) + "$");
}

TEST_F(ListingDeathTest, OutputThatCannotBeCreatedIsFatal) {
  WriteFile("prog.list", "");
  WriteFile("prog.rom", "");
  for (const Output& blocked : kOutputs) {
    // A directory at an output's name blocks its creation, so each output ends the run with its
    // own code; the directory is removed before the next output is tried.
    std::filesystem::create_directory(blocked.name);
    EXPECT_EXIT(WriteProgramFiles("prog.list", "prog.rom"),
                ::testing::ExitedWithCode(ExitStatusOf(blocked.code)), FatalPattern(blocked.code));
    std::filesystem::remove(blocked.name);
  }
}

TEST_F(ListingDeathTest, OutputThatCannotBeCompletelyWrittenIsFatal) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteFile("prog.list", "");
  WriteFile("prog.rom", "");
  // /dev/full fails every write with no space left, so this checks a failed write rather than a
  // failed creation.
  std::filesystem::create_symlink("/dev/full", "romcode.rom");
  EXPECT_EXIT(WriteProgramFiles("prog.list", "prog.rom"),
              ::testing::ExitedWithCode(ExitStatusOf(fatalCreateBinFile)),
              FatalPattern(fatalCreateBinFile));
}

}  // namespace
