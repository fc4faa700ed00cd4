/*
 * Runs CPreProcessor over a source file p.meta in a scratch directory. It compares the list file
 * the preprocessor writes, byte for byte, and its standard output with what each case expects.
 * Construction takes the source name and opens both files, and AddDefine adds flags before Process
 * makes the single pass. Lines come out with their tokens re-spaced and CRLF ends: text lines
 * behind a 14-space indent, lines after an org behind a hex address and line number, and label
 * lines behind ':'. Further cases cover conditional blocks, the filler and file directives, error
 * columns and the runs that end the program.
 */
#include "preprocessor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "exit_status.h"
#include "fatal_line.h"
#include "run_settings.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

// Printed on every run. The first line appears when the preprocessor is built, and the blank line
// and progress line when the pass starts.
const char kHeader[] =
    "open the list file <chListFileName> name is p.list\n"
    "\n"
    "Decoding p.meta , and generating the list file.......\n";

// Repeat("a+", 3) gives "a+a+a+".
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Runs the preprocessor in a scratch directory over p.meta and keeps the
// object for questions afterwards.
class PreprocessorTest : public ::testing::Test {
 protected:
  // What a run left behind: its standard output and the bytes of the list file.
  struct Outcome {
    std::string console;
    std::string list;
  };

  void SetUp() override {
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.root());
    // The preprocessor works relative to the working directory and keeps its file names, filler
    // and error count in globals. So each test starts in a fresh directory and calls ResetRunState
    // before using them.
    ResetRunState();
  }
  void TearDown() override {
    pre_.reset();
    std::filesystem::current_path(saved_);
  }

  // Constructs the preprocessor over source, adds the flags, runs it.
  void Start(const std::string& source, const std::vector<std::string>& defines) {
    WriteFile("p.meta", source);
    std::strcpy(chSourceFileName, "p.meta");
    pre_ = std::make_unique<CPreProcessor>(chSourceFileName);
    // Flags must be in place before Process, which makes the whole pass at once.
    for (const std::string& name : defines) pre_->AddDefine(name.c_str());
    pre_->Process();
  }

  Outcome Run(const std::string& source, const std::vector<std::string>& defines = {}) {
    testing::internal::CaptureStdout();
    Start(source, defines);
    Outcome outcome;
    outcome.console = testing::internal::GetCapturedStdout();
    // The file is read as raw bytes so the CRLF line ends can be compared.
    outcome.list = ReadBytes("p.list");
    return outcome;
  }

  ScratchDir scratch_;
  std::filesystem::path saved_;
  std::unique_ptr<CPreProcessor> pre_;
};

struct ListCase {
  const char* name;
  std::string source;
  std::vector<std::string> defines;
  std::string list;     // whole list file as it lies on disk
  std::string console;  // standard output behind the progress line
};

// Lets googletest print a case by its name instead of its bytes.
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class ListFileTest : public PreprocessorTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListFileTest, WritesTheWholeListFile) {
  const ListCase& c = GetParam();
  Outcome outcome = Run(c.source, c.defines);
  EXPECT_EQ(outcome.list, c.list);
  EXPECT_EQ(outcome.console, kHeader + c.console);
}

// After an org each instruction line takes the next address, and org -1 prints as 0xffffffff. A
// flag given in capitals never matches, because names on ifdef lines are lower-cased while
// AddDefine keeps its argument as typed. The two longest lines reach 271 characters before the
// CRLF: 14 + 64 × 4 + 1 for the text line and 11 + 65 × 4 for the instruction line.
const ListCase kListCases[] = {
    {"EmptySource", "", {}, "", ""},
    {"OnlyCommentsAndEmptyLines", "// note\n\n/* a\n b */\n   \n", {}, "", ""},
    {"SectionWithInstructions",
     "org 0x10\nMOV a, 0x10\nadd b\nnop\nend\nmov x\n",
     {},
     "              org 0x10\r\n"
     "0x10 000002 mov a ,0x10 \r\n"
     "0x11 000003 add b \r\n"
     "0x12 000004 nop \r\n"
     "              end\r\n"
     "              mov x \r\n",
     ""},
    {"SecondOrgSetsTheCounterAnew",
     "org 0x20\na\norg 0x8\nb\norg -1\nc\nend\n",
     {},
     "              org 0x20\r\n"
     "0x20 000002 a \r\n"
     "              org 0x8\r\n"
     "0x8 000004 b \r\n"
     "              org -1\r\n"
     "0xffffffff 000006 c \r\n"
     "              end\r\n",
     ""},
    {"LabelLines",
     "org 0x0000\nloop:\nstart: nop\n:x\nmov a\nend\n",
     {},
     "              org 0x0000\r\n"
     ":      000002 loop:\r\n"
     ":      000003 start:nop \r\n"
     ":      000004 :x \r\n"
     "0x0 000005 mov a \r\n"
     "              end\r\n",
     ""},
    {"IncludeLines",
     "include \"fmt\"\norg 0x20\ninclude \"inner\"\nend\n",
     {},
     "              include \"fmt \"\r\n"
     "              org 0x20\r\n"
     "0x20 000003 include \"inner \"\r\n"
     "              end\r\n",
     ""},
    {"JoiningRulesAndDroppedTokens",
     "a+b|c,d ( e ) [ f ] = g % h ! i format width const default j \"k\" 0X1f\n",
     {},
     "              a + b | c ,d e f g h i j \"k \"0X1f \r\n",
     ""},
    {"ErrorTokensAreDropped",
     "mov a # 0x10000000\n",
     {},
     "              mov a \r\n",
     "mov a # 0x10000000\n"
     "*** ERROR :File p.meta Line    1  Unrecognizable input  '#'\n"
     "*** ERROR :File p.meta Line    1 Col  6 Integer literal out of range\n"},
    // The column counts on to the next multiple of four at a TAB, and the
    // character behind it one more; a TAB that opens the file stays at 0.
    {"ErrorColumnsCountTabs",
     "\tadd acc,1+2\norg 0x10\n\tadd acc,1+2\nadd\t\tacc, 1+2\nend\n",
     {},
     "              add acc ,+ 2 \r\n"
     "              org 0x10\r\n"
     "0x10 000003 add acc ,+ 2 \r\n"
     "0x11 000004 add acc ,+ 2 \r\n"
     "              end\r\n",
     "\tadd acc,1+2\n"
     "*** ERROR :File p.meta Line    1 Col  0 Invalid number\n"
     "\tadd acc,1+2\n"
     "*** ERROR :File p.meta Line    3 Col  2 Invalid number\n"
     "add\t\tacc, 1+2\n"
     "*** ERROR :File p.meta Line    4 Col  3 Invalid number\n"},
    {"ConsumedLineEndMovesTextToTheNextLineNumber",
     "org 0x10\nnop define x\nnop\norg\nend\norg foo\n",
     {},
     "              org 0x10\r\n"
     "0x10 000003 nop \r\n"
     "0x11 000003 nop \r\n"
     "0x12 000005 org \r\n"
     "              end\r\n"
     "              org \r\n",
     "org\n"
     "*** ERROR :File p.meta Line    4 Col  0 Invalid VAR parameter\n"
     "org foo\n"
     "*** ERROR :File p.meta Line    6 Col  0 Invalid VAR parameter\n"},
    {"DirectiveLinesGiveNoListLine",
     "define a\nfiller \"1\"\nfile \"x\"\nifdef a\nelse\nendif\nifndef a\nendif\n",
     {},
     "",
     ""},
    {"TakenFirstPartSkipsTheElsePart",
     "ifdef dbg\na\nelse\nb\nendif\nifndef dbg\nc\nelse\nd\nendif\n",
     {"dbg"},
     "              a \r\n              d \r\n",
     ""},
    {"SkippedFirstPartTakesTheElsePart",
     "ifdef dbg\na\nelse\nb\nendif\nifndef dbg\nc\nelse\nd\nendif\n",
     {},
     "              b \r\n              c \r\n",
     ""},
    {"NestedBlockInsideSkippedPart",
     "ifdef x\nifdef y\na\nelse\nb\nendif\nc\nelse\nd\nendif\n",
     {},
     "              d \r\n",
     ""},
    {"ElsePartEndsAtTheFirstEndifNestedOrNot",
     "ifndef x\na\nelse\nifdef y\nb\nendif\nc\nendif\n",
     {},
     "              a \r\n              c \r\n",
     "endif\n*** ERROR :File p.meta Line    8 Col  0 Missing Ifdef/Ifndef\n"},
    {"ElseWithoutOpenBlock",
     "a\nelse\nb\nendif\nc\nendif\n",
     {},
     "              a \r\n              c \r\n",
     "endif\n*** ERROR :File p.meta Line    6 Col  0 Missing Ifdef/Ifndef\n"},
    {"MissingEndifReportedOnce",
     "ifndef x\nifndef y\na\n",
     {},
     "              a \r\n",
     "*** ERROR :File p.meta Line    4 Col  0 Missing endif\n"},
    {"ExtraEndif",
     "ifdef x\nendif\nendif\n",
     {},
     "",
     "endif\n*** ERROR :File p.meta Line    3 Col  0 Missing Ifdef/Ifndef\n"},
    {"EndOfFileInsideSkippedPart",
     "ifdef x\na\n",
     {},
     "",
     "*** ERROR :File p.meta Line    3 Col  0 Unexpected end of file\n"
     "*** ERROR :File p.meta Line    3 Col  0 Missing endif\n"},
    {"EndOfFileInsideSkippedElsePart",
     "ifndef x\na\nelse\nb\n",
     {},
     "              a \r\n",
     "*** ERROR :File p.meta Line    5 Col  0 Unexpected end of file\n"
     "*** ERROR :File p.meta Line    5 Col  0 Missing endif\n"},
    {"IfdefWithoutName",
     "ifdef\na\nendif\n",
     {},
     "              a \r\n",
     "ifdef\n*** ERROR :File p.meta Line    1 Col  0 Invalid statement\n"},
    {"SkipStopNotFollowedByLineEnd",
     "ifdef x\na\nendif b\nc\n",
     {},
     "              c \r\n",
     "endif b\n*** ERROR :File p.meta Line    3 Col  0 Invalid statement\n"},
    {"FlagInCapitalsNeverMatches",
     "ifdef DBG\na\nendif\nifndef DBG\nb\nendif\nifdef dbg\nc\nendif\n",
     {"DBG"},
     "              b \r\n",
     ""},
    {"FlagInLowerCaseMatches",
     "ifdef DBG\na\nendif\nifndef DBG\nb\nendif\nifdef dbg\nc\nendif\n",
     {"dbg"},
     "              a \r\n              c \r\n",
     ""},
    {"DefineInSourceIsLowerCased",
     "define Fast\nifdef fast\na\nendif\ndefine b c\nifdef b\nd\nendif\n",
     {},
     "              a \r\n              d \r\n",
     "define b c\n*** ERROR :File p.meta Line    5 Col  0 Invalid statement\n"},
    {"LastLineWithoutLineEnd", "a\nb", {}, "              a \r\n              b \r\n", ""},
    {"EndOfFileCharacterInsideALine",
     "a\nb\x7f"
     "c\n",
     {},
     "              a \r\n",
     ""},
    {"TextLineAtItsLongest",
     Repeat("a+", 64) + ",\n",
     {},
     "              " + Repeat("a + ", 64) + ",\r\n",
     ""},
    {"InstructionLineAtItsLongest",
     "org 0\n" + Repeat("a+", 65) + "\n",
     {},
     "              org 0\r\n0x0 000002 " + Repeat("a + ", 65) + "\r\n",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Preprocessor, ListFileTest, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreprocessorTest, LineNumbersOfAMillionAndMore) {
  Outcome outcome = Run(std::string(999999, '\n') + "org 0x10\nnop\nx:\n");
  EXPECT_EQ(outcome.list,
            "              org 0x10\r\n"
            "0x10 1000001 nop \r\n"
            ":      1000002 x:\r\n");
}

TEST_F(PreprocessorTest, FillerAndFileLaterDirectiveWins) {
  // Each directive overwrites the one before. The extension is stored in lower case behind a dot,
  // so "BIN" gives ".bin".
  Run("filler \"7\"\nfile \"dat\"\nfiller \"Q\"\nfile \"BIN\"\n");
  EXPECT_EQ(chFiller, 'Q');
  EXPECT_STREQ(chRomExtension, ".bin");
}

TEST_F(PreprocessorTest, FillerAndFileInsideSkippedPartDoNothing) {
  // Directives in a skipped part have no effect, and the six characters of "abcdef" still make an
  // accepted extension.
  Run("filler \"7\"\nfile \"abcdef\"\nifdef nope\nfiller \"z\"\nfile \"dat\"\nendif\n");
  EXPECT_EQ(chFiller, '7');
  EXPECT_STREQ(chRomExtension, ".abcdef");
}

TEST_F(PreprocessorTest, FillerAndFileWithoutQuotes) {
  // Without quotes, filler leaves chFiller at '\0'. A file name missing its closing quote is still
  // taken, but the line is reported.
  Outcome outcome = Run("filler 5\nfile \"x\n");
  EXPECT_EQ(chFiller, '\0');
  EXPECT_STREQ(chRomExtension, ".x");
  EXPECT_EQ(outcome.list, "");
  EXPECT_EQ(outcome.console, std::string(kHeader) +
                                 "filler 5\n"
                                 "*** ERROR :File p.meta Line    1 Col  0 Invalid statement\n"
                                 "file \"x\n"
                                 "*** ERROR :File p.meta Line    2 Col  0 Invalid statement\n");
}

TEST_F(PreprocessorTest, FlagsAreStoredAsTypedAndSearchedExactly) {
  // Flags from AddDefine keep their case, even a name like "-0", while names on define lines are
  // lower-cased. IsDefined matches whole names exactly, so "fas" fails.
  Run("define Fast\n", {"DBG", "-0"});
  EXPECT_TRUE(pre_->IsDefined("DBG"));
  EXPECT_FALSE(pre_->IsDefined("dbg"));
  EXPECT_TRUE(pre_->IsDefined("-0"));
  EXPECT_TRUE(pre_->IsDefined("fast"));
  EXPECT_FALSE(pre_->IsDefined("Fast"));
  EXPECT_FALSE(pre_->IsDefined("fas"));
}

// Names(3) gives f0, f1 and f2.
std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("f" + std::to_string(i));
  return names;
}

TEST_F(PreprocessorTest, HundredTwentyNinthCommandLineFlagIsRefused) {
  // With 129 flags, f0 to f128, the first 128 are kept and only f128 is refused, with a single
  // error.
  Outcome outcome = Run("ifdef f127\na\nendif\n", Names(129));
  EXPECT_TRUE(pre_->IsDefined("f127"));
  EXPECT_FALSE(pre_->IsDefined("f128"));
  EXPECT_EQ(nErrorCount, 1);
  // The error comes before the pass and shows the first source line.
  EXPECT_EQ(outcome.console,
            "open the list file <chListFileName> name is p.list\n"
            "ifdef f127\n"
            "*** ERROR :File p.meta Line    1 Col  0 Too many conditional compiler flags\n"
            "\n"
            "Decoding p.meta , and generating the list file.......\n");
  EXPECT_EQ(outcome.list, "              a \r\n");
}

TEST_F(PreprocessorTest, HundredTwentyNinthDefineIsRefusedAndEndsTheDirective) {
  // 127 flags from the command line plus define a fill the 128 places, so define b is the one
  // refused.
  Outcome outcome = Run("define a\ndefine b c\nifdef a\nx\nendif\nifdef b\ny\nendif\n", Names(127));
  EXPECT_TRUE(pre_->IsDefined("a"));
  EXPECT_FALSE(pre_->IsDefined("b"));
  // "c" is not read by the directive: it lands in the text.
  EXPECT_EQ(outcome.list, "              c \r\n              x \r\n");
  EXPECT_EQ(outcome.console,
            std::string(kHeader) + "define b c\n" +
                "*** ERROR :File p.meta Line    2 Col  0 Too many conditional compiler flags\n");
}

TEST_F(PreprocessorTest, FlagOf255CharactersIsKept) {
  // 255 characters is the longest flag accepted, and one more ends the run, as a test below shows.
  const std::string name(255, 'n');
  Run("", {name});
  EXPECT_TRUE(pre_->IsDefined(name.c_str()));
}

TEST_F(PreprocessorTest, ListFileNameStopsAtTheFirstDot) {
  std::filesystem::create_directory("w");
  WriteFile("p.meta", "a\n");
  std::filesystem::current_path("w");
  // The first dot of "../p.meta" is its very first character, so the list name is just ".list",
  // written in the current directory w.
  std::strcpy(chSourceFileName, "../p.meta");
  testing::internal::CaptureStdout();
  {
    CPreProcessor pre(chSourceFileName);
    pre.Process();
  }
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_STREQ(chListFileName, ".list");
  EXPECT_EQ(ReadBytes(".list"), "              a \r\n");
  EXPECT_EQ(console,
            "open the list file <chListFileName> name is .list\n\n"
            "Decoding ../p.meta , and generating the list file.......\n");
}

TEST_F(PreprocessorTest, ListFileIsEmptiedWhenItExists) {
  // An existing list file is truncated, not appended to.
  WriteFile("p.list", "old contents\r\n");
  Outcome outcome = Run("");
  EXPECT_EQ(outcome.list, "");
}

// Runs that end the program.
using PreprocessorDeathTest = PreprocessorTest;

// Construction alone ends the run when the source file is missing.
TEST_F(PreprocessorDeathTest, MissingSourceFile) {
  std::strcpy(chSourceFileName, "none.meta");
  // The pattern is anchored at the end, so nothing may follow the fatal message on standard error.
  EXPECT_EXIT(CPreProcessor pre(chSourceFileName),
              ::testing::ExitedWithCode(ExitStatusOf(fatalOpenSourceFile)),
              "\\*\\*\\* Fatal Translator error:can not find file or this file is opened by other "
              "editor :  none\\.meta\n$");
  // The run ends before any list file is made.
  EXPECT_FALSE(std::filesystem::exists("none.list"));
}

TEST_F(PreprocessorDeathTest, ListFileCannotBeCreated) {
  WriteFile("p.meta", "a\n");
  // A directory in the list file's place cannot be opened as a regular file.
  std::filesystem::create_directory("p.list");
  std::strcpy(chSourceFileName, "p.meta");
  EXPECT_EXIT(CPreProcessor pre(chSourceFileName),
              ::testing::ExitedWithCode(ExitStatusOf(fatalOpenListFile)),
              "^p\\.list is no regular file\n" + FatalPattern(fatalOpenListFile) + "$");
}

// The list file is read back by the next pass: a device in its place is
// refused before anything is written.
TEST_F(PreprocessorDeathTest, ListFileThatIsADeviceIsRefused) {
  std::filesystem::create_symlink("/dev/full", "p.list");
  EXPECT_EXIT(Start("a\n", {}), ::testing::ExitedWithCode(ExitStatusOf(fatalOpenListFile)),
              "^p\\.list is no regular file\n" + FatalPattern(fatalOpenListFile) + "$");
}

// A 256-character flag ends the run with the invalid-arguments status.
TEST_F(PreprocessorDeathTest, FlagLongerThan255CharactersIsRefused) {
  EXPECT_EXIT(Start("a\n", {std::string(256, 'n')}),
              ::testing::ExitedWithCode(ExitStatusOf(fatalInvalidArguments)),
              "^" + FatalPattern(fatalInvalidArguments) + "$");
  // The flag is refused before the list file is created.
  EXPECT_FALSE(std::filesystem::exists("p.list"));
}

struct RefusedCase {
  const char* name;
  std::string source;
  std::string console;  // standard output behind the progress line
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedSourceDeathTest : public PreprocessorTest,
                               public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSourceDeathTest, EndsTheRunAndLeavesNoListFile) {
  const RefusedCase& c = GetParam();
  // Standard output goes to a file inside the child, since the child exits before output captured
  // in memory could be read. A failing freopen aborts, which fails the exit check.
  EXPECT_EXIT(
      {
        if (std::freopen("console.txt", "w", stdout) == nullptr) std::abort();
        Start(c.source, {});
      },
      ::testing::ExitedWithCode(ExitStatusOf(fatalCreateListFile)),
      "^" + FatalPattern(fatalCreateListFile) + "$");
  // The parent reads what the child printed before it exited: the header, the echoed line and its
  // error.
  EXPECT_EQ(ReadBytes("console.txt"), kHeader + c.console);
  // A refused line leaves no list file behind.
  EXPECT_FALSE(std::filesystem::exists("p.list"));
}

// LineTextTooLong has 137 source characters, "a+" 68 times and one "a". "abcdefg" is one character
// longer than the accepted "abcdef".
const RefusedCase kRefusedCases[] = {
    // One character more than the longest text line and instruction line.
    {"TextLineTooLong", "b\n" + Repeat("a+", 64) + ",,\n",
     Repeat("a+", 64) + ",,\n*** ERROR :File p.meta Line    2 Col 118 Invalid statement\n"},
    {"InstructionLineTooLong", "org 0\n" + Repeat("a+", 65) + ",\n",
     Repeat("a+", 65) + ",\n*** ERROR :File p.meta Line    2 Col 119 Invalid statement\n"},
    // Text that no longer fits the line buffer itself.
    {"LineTextTooLong", Repeat("a+", 68) + "a\n",
     Repeat("a+", 68) + "a\n*** ERROR :File p.meta Line    1 Col 125 Invalid statement\n"},
    {"ExtensionOfSevenCharacters", "file \"abcdefg\"\n",
     "file \"abcdefg\"\n*** ERROR :File p.meta Line    1 Col  1 Invalid statement\n"},
};

INSTANTIATE_TEST_SUITE_P(Preprocessor, RefusedSourceDeathTest, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
