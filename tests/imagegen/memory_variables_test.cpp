/*
 * Tests the table that load_memory_variables builds from memmap.format and then memblocks.format,
 * and the lookups that find_memory_variable makes in it, giving -1 for a name that is not there.
 * Each test writes the two files, loads them, and then checks memory_variable_count and the values
 * that names give. A lookup may change the text it is given, so the fixture looks up a copy. The
 * death tests check the limits of 10000 entries and of 79-character names; each limit ends the run
 * with kExitFailure and one line on stderr.
 */
#include "memory_variables.h"

#include <gtest/gtest.h>

#include <string>

#include "exit_codes.h"
#include "work_dir_fixture.h"

namespace {

using namespace std::string_literals;

class MemoryVariables : public WorkDirTest {
 protected:
  // The text may change (a "+n" is cut off), so look up a copy.
  static int32_t find(const std::string& name) {
    std::string text = name;
    return find_memory_variable(text.data());
  }
};

// "zz12345mem_b" gives 0x1234: "1234" is taken from columns 2-5, the '5' in column 6 is dropped,
// and the name starts at "mem_b". The digits are read as hexadecimal in either case, so "abcd"
// gives 0xABCD, and a tab in column 6 works as well as a blank.
TEST_F(MemoryVariables, ValueFromColumnsTwoToFiveNameFromSeven) {
  // Columns 0-1 and 6 are never read; column 6 ends the number.
  write_memmap(
      "0x1000 mem_a\n"
      "zz12345mem_b\n"
      "  00ff\tmem_c\n"
      "  abcd mem_d\n");
  load_memory_variables();
  EXPECT_EQ(memory_variable_count(), 4);
  EXPECT_EQ(find("mem_a"), 0x1000);
  EXPECT_EQ(find("mem_b"), 0x1234);
  EXPECT_EQ(find("mem_c"), 0xFF);
  EXPECT_EQ(find("mem_d"), 0xABCD);
  EXPECT_EQ(find("mem_e"), -1);
}

// A memmap name runs from column 7 up to "//", a CR, an LF or the end of the text. Blanks stay in
// the name, so the second line stores "mem_b " with its trailing blank, and a lookup of plain
// "mem_b" misses.
TEST_F(MemoryVariables, MemmapNameEndsAtSlashOrLineEndButKeepsBlanks) {
  write_memmap(
      "0x1000 mem_a// the first\n"
      "0x2000 mem_b // a blank before the comment\n"
      "0x3000 mem_c\r\n"
      "0x4000 mem_d\rrest\n"
      "0x5000 two words\n"
      "0x6000 mem_f");
  load_memory_variables();
  EXPECT_EQ(find("mem_a"), 0x1000);
  EXPECT_EQ(find("mem_b"), -1);
  EXPECT_EQ(find("mem_b "), 0x2000);
  EXPECT_EQ(find("mem_c"), 0x3000);  // CR LF on disk is one line end
  EXPECT_EQ(find("mem_d"), 0x4000);  // a lone CR ends the name
  EXPECT_EQ(find("two words"), 0x5000);
  EXPECT_EQ(find("mem_f"), 0x6000);  // last line without a line end
}

// Unlike memmap, memblocks also cuts the name at a blank, so "two words" is stored as "two".
TEST_F(MemoryVariables, MemblocksNameAlsoEndsAtBlank) {
  write_memblocks(
      "0x1000 mem_a // comment\n"
      "0x2000 two words\n");
  load_memory_variables();
  EXPECT_EQ(find("mem_a"), 0x1000);
  EXPECT_EQ(find("two"), 0x2000);
  EXPECT_EQ(find("two words"), -1);
}

// With no memmap entries, the memblocks entries take slots 0 and 1.
TEST_F(MemoryVariables, MemblocksAloneFillsTheTableFromSlotZero) {
  write_memblocks(
      "0x1000 mem_a\n"
      "0x7f00 mem_xip_flash_offset\n");
  load_memory_variables();
  EXPECT_EQ(memory_variable_count(), 2);
  EXPECT_EQ(find("mem_a"), 0x1000);
  EXPECT_EQ(find("mem_xip_flash_offset"), 0x7F00);
}

// Both files append to one table, duplicates included, which gives a count of 4. A lookup returns
// the first match, so memmap's first 0x1000 wins over its own 0x1111 and over memblocks' 0x2000.
TEST_F(MemoryVariables, MemmapComesFirstAndTheFirstEqualNameWins) {
  write_memmap(
      "0x1000 mem_a\n"
      "0x1111 mem_a\n");
  write_memblocks(
      "0x2000 mem_a\n"
      "0x3000 mem_b\n");
  load_memory_variables();
  EXPECT_EQ(memory_variable_count(), 4);
  EXPECT_EQ(find("mem_a"), 0x1000);
  EXPECT_EQ(find("mem_b"), 0x3000);
}

TEST_F(MemoryVariables, WithoutEitherFileTheTableIsEmpty) {
  load_memory_variables();
  EXPECT_EQ(memory_variable_count(), 0);
  EXPECT_EQ(find("mem_xip_flash_offset"), -1);
  EXPECT_EQ(find(""), -1);
}

// The empty line and "0x12" are too short to reach column 7, so each stores an empty name with
// value 0. That makes 3 entries, and find("") returns 0.
TEST_F(MemoryVariables, LineTooShortForANameTakesASlotWithEmptyNameAndZero) {
  write_memmap(
      "\n"
      "0x12\n"
      "0x1000 mem_a\n");
  load_memory_variables();
  EXPECT_EQ(memory_variable_count(), 3);
  EXPECT_EQ(find("mem_a"), 0x1000);
  EXPECT_EQ(find(""), 0);
}

// "0x1000 mem_a//" is 14 characters; with the 85 x's behind it, the 99-character piece ends just
// before "0x3000 mem_c". The count of 2 shows that this rest is not read as a line of its own.
TEST_F(MemoryVariables, OfALongLineTheFirst99CharactersAloneAreRead) {
  // 150 characters: the first 99 make mem_a, the other 51 are not read.
  const std::string line = "0x1000 mem_a//" + std::string(85, 'x') + "0x3000 mem_c";
  write_memmap(line + "\n0x2000 mem_b\n");
  load_memory_variables();
  EXPECT_EQ(memory_variable_count(), 2);
  EXPECT_EQ(find("mem_a"), 0x1000);
  EXPECT_EQ(find("mem_c"), -1);
  EXPECT_EQ(find("mem_b"), 0x2000);
}

// Bytes from 0x80 on stay in the name. The last line is read even without a line end.
TEST_F(MemoryVariables, HighBytesNulAndNoFinalLineEnd) {
  write_memmap("0x1000 m\xe9m\n0x2000 me\0xx\n0x3000 mem_c"s);
  load_memory_variables();
  EXPECT_EQ(memory_variable_count(), 3);
  EXPECT_EQ(find("m\xe9m"), 0x1000);
  EXPECT_EQ(find("me"), 0x2000);  // the NUL ends the line's text
  EXPECT_EQ(find("mem_c"), 0x3000);
}

// Each load empties the table first, so mem_a from the first load is gone.
TEST_F(MemoryVariables, LoadingAgainStartsFromAnEmptyTable) {
  write_memmap("0x1000 mem_a\n");
  load_memory_variables();
  write_memmap("0x2000 mem_b\n");
  load_memory_variables();
  EXPECT_EQ(memory_variable_count(), 1);
  EXPECT_EQ(find("mem_a"), -1);
  EXPECT_EQ(find("mem_b"), 0x2000);
}

// The digits after the first '+' are read as a decimal number and added to the value, and the text
// is cut at that '+'. "+" or "+x" adds 0, "+2+3" stops at the second '+', and "+-1" subtracts 1.
// An unknown name gives -1 and adds nothing.
TEST_F(MemoryVariables, PlusAddsADecimalNumberAndLeavesTheBareName) {
  write_memmap("0x1000 mem_a\n");
  load_memory_variables();
  struct Case {
    const char* text;
    int32_t value;
    const char* bare;
  };
  const Case cases[] = {
      {"mem_a+2", 0x1002, "mem_a"},
      {"mem_a+10", 0x100A, "mem_a"},
      {"mem_a+", 0x1000, "mem_a"},
      {"mem_a+x", 0x1000, "mem_a"},
      {"mem_a+2+3", 0x1002, "mem_a"},
      {"mem_a+-1", 0x0FFF, "mem_a"},
      {"mem_zz+2", -1, "mem_zz"},
      {"mem_a +2", -1, "mem_a "},
      {"mem_a+99999999999", 0x0FFF, "mem_a"},  // beyond 32 bits: 0xFFFFFFFF
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(find_memory_variable(text.data()), c.value) << c.text;
    EXPECT_STREQ(text.c_str(), c.bare) << c.text;
  }
}

using MemoryVariablesDeathTest = MemoryVariables;

// 6000 memmap lines plus 4000 memblocks lines fill the table exactly; m9999 is the last memblocks
// entry, with value 2. One more memblocks line ends the run, and the message names
// memblocks.format by its relative path.
TEST_F(MemoryVariablesDeathTest, AtMost10000EntriesFromBothFiles) {
  std::string memmap, memblocks;
  for (int i = 0; i < 6000; ++i) memmap += "0x0001 m" + std::to_string(i) + "\n";
  for (int i = 6000; i < 10000; ++i) memblocks += "0x0002 m" + std::to_string(i) + "\n";
  write_memmap(memmap);
  write_memblocks(memblocks);
  load_memory_variables();
  EXPECT_EQ(memory_variable_count(), 10000);
  EXPECT_EQ(find("m9999"), 2);

  write_memblocks(memblocks + "0x0003 one_more\n");
  EXPECT_EXIT(
      {
        send_stdout_to_stderr();
        load_memory_variables();
      },
      ::testing::ExitedWithCode(kExitFailure),
      "^more than 10000 memory variables in \\.\\./format/memblocks\\.format, exit\\.\n$");
}

// The first name of 79 characters stops at "//" and is accepted. The second has 80 characters and
// ends the run.
TEST_F(MemoryVariablesDeathTest, NamesOfAtMost79Characters) {
  const std::string longest(79, 'n');
  write_memmap("0x1000 " + longest + "// comment\n");
  load_memory_variables();
  EXPECT_EQ(find(longest), 0x1000);

  write_memmap("0x1000 " + longest + "n\n");
  EXPECT_EXIT(
      {
        send_stdout_to_stderr();
        load_memory_variables();
      },
      ::testing::ExitedWithCode(kExitFailure),
      "^memory variable name longer than 79 characters in memmap\\.format, exit\\.\n$");
}

// The run ends on the name taken from the first 99-character piece alone; nothing past that piece
// is read.
TEST_F(MemoryVariablesDeathTest, LineOf10000CharactersGivesTheLongNameOfItsFirst99) {
  // The text of the first 99 characters from column 7 on is a name of 92
  // characters.
  write_memmap("0x1000 " + std::string(10000, 'x') + "\n");
  EXPECT_EXIT(
      {
        send_stdout_to_stderr();
        load_memory_variables();
      },
      ::testing::ExitedWithCode(kExitFailure),
      "^memory variable name longer than 79 characters in memmap\\.format, exit\\.\n$");
}

}  // namespace
