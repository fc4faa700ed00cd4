/*
 * Drives CParse's first pass over hand-written list files, and in some tests its construction
 * alone. It checks the exact console output and the labels, constants and commands the parser
 * records. The helpers build lines in the list layout: a label line is ':' and a padded line
 * number, an instruction line is a hex address and a line number, and a text line is fourteen
 * spaces of indent. Labels gather in a run and are bound to the address of the instruction line
 * that follows, while include lines read format files into the constant and command tables.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "diagnostics.h"
#include "exit_status.h"
#include "fatal_line.h"
#include "parse_fixture.h"

namespace {

// LabelLine(12, "x") gives ":      000012 x:\n", since %.6d pads the number to six digits.
std::string LabelLine(int line, const std::string& name) {
  char text[300];
  std::snprintf(text, sizeof text, ":      %.6d %s:\n", line, name.c_str());
  return text;
}

// CodeLine(0x10, 5, "nop ") gives "0x10 000005 nop \n", with the address in lower-case hex and no
// padding.
std::string CodeLine(int address, int line, const std::string& text) {
  char out[300];
  std::snprintf(out, sizeof out, "0x%x %.6d %s\n", address, line, text.c_str());
  return out;
}

std::string TextLine(const std::string& text) { return "              " + text + "\n"; }

// A bound label keeps its address in the constant value of its item.
int LabelValue(const NameNode* node) { return node->item.constant.value; }

TEST_F(ParseTest, ConstructionCreatesAnEmptyIntermediateFile) {
  // A stale intermediate file must come out empty after construction.
  WriteFile("prog.icode", "old contents");
  const std::string out =
      FirstPass(TextLine("org 0x10") + CodeLine(0x10, 2, "nop ") + TextLine("end"));
  EXPECT_EQ(out, kGotoLine);
  EXPECT_STREQ(chIcodeFileName, "prog.icode");
  EXPECT_EQ(ReadBytes("prog.icode"), "");
  EXPECT_EQ(parser_->constants->count, 0u);
  EXPECT_EQ(parser_->commands->count, 0u);
  EXPECT_EQ(parser_->labels->count, 0u);
}

TEST_F(ParseTest, IntermediateFileNameEndsAtTheFirstDot) {
  std::filesystem::create_directory("dir.d");
  // The intermediate name is cut at the first dot of the whole path, which here lies in the folder
  // name. So "dir.d/prog.list" yields "dir.icode" in the working directory.
  std::strcpy(chListFileName, "dir.d/prog.list");
  WriteFile("dir.d/prog.list", "");
  ::testing::internal::CaptureStdout();
  parser_ = std::make_unique<CParse>(preprocessor_.get());
  ::testing::internal::GetCapturedStdout();
  EXPECT_STREQ(chIcodeFileName, "dir.icode");
  EXPECT_TRUE(std::filesystem::exists("dir.icode"));
}

// The parser ends the run at its construction when it cannot read the list
// file or cannot create the intermediate code file named after it.
TEST_F(ParseTest, ListFileOrIntermediateFileThatCannotBeUsedIsFatal) {
  struct Case {
    const char* what;
    std::string listFileName;
    FatalCode code;
    std::string console;  // a pattern of standard error
  };
  // The second case uses 250 a's, so with ".icode" the intermediate name reaches 256 characters,
  // one more than the list name.
  const Case cases[] = {
      {"intermediate file in a missing folder", "nodir/prog.list", fatalCreateIcodeFile,
       FatalPattern(fatalCreateIcodeFile)},
      // The longest source name gives a list file name of 255 characters.
      {"intermediate file name that does not fit", std::string(250, 'a') + ".list",
       fatalCreateIcodeFile, FatalPattern(fatalCreateIcodeFile)},
      {"missing list file", "gone.list", fatalOpenSourceFile, "can not find file.*gone\\.list"},
  };
  for (const Case& c : cases) {
    std::snprintf(chListFileName, sizeof chListFileName, "%s", c.listFileName.c_str());
    // Each construction runs in a child process. That process must exit with the status of the
    // case's fatal code and print the pattern on standard error.
    EXPECT_EXIT({ CParse parse(preprocessor_.get()); },
                ::testing::ExitedWithCode(ExitStatusOf(c.code)), c.console)
        << c.what;
  }
}

TEST_F(ParseTest, LabelRunsBindToTheNextInstruction) {
  const std::string out =
      FirstPass(TextLine("org 0x10") + LabelLine(2, "start") + LabelLine(3, "loop") +
                CodeLine(0x10, 5, "nop ") + LabelLine(6, "dropped") + TextLine("end") +
                TextLine("org 0x0000") + LabelLine(9, "ram") + CodeLine(0, 10, "nop ") +
                CodeLine(1, 11, "nop ") + LabelLine(12, "attheend"));
  // start and loop share the run before the instruction at 0x10. dropped is followed by a text
  // line and attheend by the end of the file, so neither is bound and neither raises an error.
  EXPECT_EQ(out, kGotoLine);
  ASSERT_NE(Label("start"), nullptr);
  ASSERT_NE(Label("loop"), nullptr);
  ASSERT_NE(Label("ram"), nullptr);
  EXPECT_EQ(LabelValue(Label("start")), 0x10);
  EXPECT_EQ(LabelValue(Label("loop")), 0x10);
  EXPECT_EQ(LabelValue(Label("ram")), 0);
  EXPECT_EQ(Label("dropped"), nullptr);
  EXPECT_EQ(Label("attheend"), nullptr);
}

TEST_F(ParseTest, AnIncludeRightAfterALabelIsPassedOver) {
  const std::string out =
      FirstPass(LabelLine(1, "a") + TextLine("include \"nothere \"") + CodeLine(3, 3, "nop "));
  // The include line ends the run of a without binding it, and its file is never read, since no
  // progress line for it appears.
  EXPECT_EQ(out, kGotoLine);
  EXPECT_EQ(Label("a"), nullptr);
}

TEST_F(ParseTest, FiftyNineLabelsAreBoundTheSixtiethIsTooMany) {
  std::string list;
  for (int i = 1; i <= 59; ++i) list += LabelLine(i, "a" + std::to_string(i));
  list += CodeLine(0x100, 60, "nop ");
  // The second run, list lines numbered 101 to 160, overflows at its sixtieth label. The error
  // echoes b60's line, and none of that run is bound, not even its first 59.
  for (int i = 1; i <= 60; ++i) list += LabelLine(100 + i, "b" + std::to_string(i));
  // A new run starts after the one that overflowed.
  list += LabelLine(200, "c1") + LabelLine(201, "c2") + CodeLine(0x200, 202, "nop ");

  const std::string out = FirstPass(list);
  EXPECT_EQ(out, std::string(kGotoLine) + ":      000160 b60:\n" +
                     "*** ERROR :File prog.meta Line  160 Col  6 Too many consecutive goto "
                     "instructions \n");
  for (int i = 1; i <= 59; ++i) {
    const NameNode* node = Label(("a" + std::to_string(i)).c_str());
    ASSERT_NE(node, nullptr) << i;
    EXPECT_EQ(LabelValue(node), 0x100);
  }
  for (int i = 1; i <= 60; ++i) EXPECT_EQ(Label(("b" + std::to_string(i)).c_str()), nullptr) << i;
  EXPECT_EQ(LabelValue(Label("c1")), 0x200);
  EXPECT_EQ(LabelValue(Label("c2")), 0x200);
}

TEST_F(ParseTest, RedefinedLabelKeepsItsFirstAddress) {
  const std::string out = FirstPass(LabelLine(1, "a") + CodeLine(0, 2, "nop ") + LabelLine(3, "a") +
                                    LabelLine(4, "b") + CodeLine(1, 7, "nop "));
  // Reported when the run is bound, at the line that follows the run.
  EXPECT_EQ(out, std::string(kGotoLine) + "0x1 000007 nop \n" +
                     "*** ERROR :File prog.meta Line    5  Redefined Label  'a'\n");
  // The second definition of a is reported but does not move it from 0, while b in the same run is
  // bound to 1.
  EXPECT_EQ(LabelValue(Label("a")), 0);
  EXPECT_EQ(LabelValue(Label("b")), 1);
}

struct LabelErrorCase {
  const char* name;
  const char* list;
  const char* errors;  // console output after the progress line
  const char* bound;   // a label expected bound, or null
  int address;
};

// Lets googletest print a failing case by its name.
void PrintTo(const LabelErrorCase& c, std::ostream* out) { *out << c.name; }

class LabelErrorTest : public ParseTest, public ::testing::WithParamInterface<LabelErrorCase> {};

TEST_P(LabelErrorTest, Reports) {
  const LabelErrorCase& c = GetParam();
  EXPECT_EQ(FirstPass(c.list), std::string(kGotoLine) + c.errors);
  // Cases in which no label should be bound leave bound null and skip this check.
  if (c.bound != nullptr) {
    ASSERT_NE(Label(c.bound), nullptr);
    EXPECT_EQ(LabelValue(Label(c.bound)), c.address);
  }
}

// Each case is a label line without a number, without a closing colon, with a token behind it, or
// with no name. Every one is reported after its echoed line. Only a number behind the label still
// binds it, to that number.
const LabelErrorCase kLabelErrors[] = {
    {"WithoutLineNumber", ": x:\n0x5 000002 nop \n",
     ": x:\n"
     "*** ERROR :File prog.meta Line    1 Col  0 Incorrect  List file\n",
     nullptr, 0},
    {"WithoutClosingColon", ":      000005 a:\n:      000006 x\n0x5 000007 nop \n",
     ":      000006 x\n"
     "*** ERROR :File prog.meta Line    6 Col  3 Invalid expression\n",
     nullptr, 0},
    // The run ends at the token after the label; a number there binds it.
    {"NumberAfterLabel", ":      000001 a: 7\n0x5 000002 nop \n",
     ":      000001 a: 7\n"
     "*** ERROR :File prog.meta Line    1 Col  6 Invalid expression\n",
     "a", 7},
    {"WordAfterLabel", ":      000001 a: b\n0x5 000002 nop \n",
     ":      000001 a: b\n"
     "*** ERROR :File prog.meta Line    1 Col  6 Invalid expression\n",
     nullptr, 0},
    {"WithoutName", ":      000004 :\n",
     ":      000004 :\n"
     "*** ERROR :File prog.meta Line    4 Col  3 Invalid expression\n"
     "*** ERROR :File prog.meta Line    4 Col  3 Incorrect  List file\n",
     nullptr, 0},
};

// Test names are taken from the case names, which must therefore be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Labels, LabelErrorTest, ::testing::ValuesIn(kLabelErrors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParseTest, IncludeReadsFormatFilesAndRestoresThePosition) {
  WriteFile("fmt.meta", "5 five\n");
  WriteFile("other.meta", "6 six\n");
  // The second include lacks its closing quote, yet it still reads fmt.meta again, so five is
  // reported as redefined before the line itself is refused. "Other" is read from other.meta, in
  // lower case. Reading then goes on in prog.meta, whose fourth line is reported.
  const std::string out = FirstPass(TextLine("include \"fmt \"") + TextLine("include \"fmt ") +
                                    TextLine("include \"Other \"") + ": x:\n");
  const std::string constants = "Decoding fmt.meta ,generating the Constant table.......\n";
  const std::string commands = "Decoding fmt.meta, generating the command table.......\n";
  EXPECT_EQ(out, std::string(kGotoLine) + constants + commands + constants + "5 five\n" +
                     "*** ERROR :File fmt.meta Line    1  Redefined Constant  'five'\n" + commands +
                     // the closing quote of line 2 is missing
                     "*** ERROR :File prog.meta Line    2 Col  0 Invalid statement\n" +
                     "Decoding other.meta ,generating the Constant table.......\n" +
                     "Decoding other.meta, generating the command table.......\n" + ": x:\n" +
                     "*** ERROR :File prog.meta Line    4 Col  0 Incorrect  List file\n");
  // A redefinition keeps the first value of five.
  EXPECT_EQ(Constant("five")->item.constant.value, 5);
  EXPECT_EQ(Constant("six")->item.constant.value, 6);
}

// A format file is read anew at each include line, and reports its long
// lines at each reading; the rest of such a line is never read.
TEST_F(ParseTest, AFormatFileReportsItsLongLinesAtEachReading) {
  // "5 five", 294 spaces and "7 seven" make a line of 307 characters.
  const std::string longLine = "5 five" + std::string(294, ' ') + "7 seven";
  WriteFile("fmt.meta", longLine + "\n6 six\n");
  const std::string out =
      FirstPass(TextLine("include \"fmt \"") + TextLine("include \"fmt \"") + ": x:\n");
  const std::string constants = "Decoding fmt.meta ,generating the Constant table.......\n";
  const std::string commands = "Decoding fmt.meta, generating the command table.......\n";
  // Only the first 255 characters are echoed: "5 five" and 249 spaces.
  const std::string pending = longLine.substr(0, 255) + "\n";
  const std::string tooLong =
      "*** ERROR :File fmt.meta Line    1 Col 243 Line longer than 255 characters\n";
  EXPECT_EQ(out, std::string(kGotoLine) + constants + pending + tooLong + commands + constants +
                     pending + "*** ERROR :File fmt.meta Line    1  Redefined Constant  'five'\n" +
                     tooLong + "6 six\n" +
                     "*** ERROR :File fmt.meta Line    2  Redefined Constant  'six'\n" + commands +
                     ": x:\n" +
                     "*** ERROR :File prog.meta Line    3 Col  0 Incorrect  List file\n");
  EXPECT_EQ(Constant("five")->item.constant.value, 5);
  // "7 seven" starts at character 301, past the cut, so seven is never defined.
  EXPECT_EQ(Constant("seven"), nullptr);
}

TEST_F(ParseTest, IncludeWithoutQuotesOrName) {
  // A name without quotes is refused once, and an empty pair of quotes is refused twice at the
  // same column.
  const std::string out = FirstPass(TextLine("include fmt") + TextLine("include \"\""));
  EXPECT_EQ(out, std::string(kGotoLine) + "              include fmt\n" +
                     "*** ERROR :File prog.meta Line    1 Col 13 Invalid statement\n" +
                     "              include \"\"\n" +
                     "*** ERROR :File prog.meta Line    2 Col 12 Invalid statement\n" +
                     "*** ERROR :File prog.meta Line    2 Col 12 Invalid statement\n");
}

// A list file that the preprocessor did not write is read token by token
// throughout: a faulty literal behind the address of an instruction line,
// in a text line that begins with a number, and at the cut of a line longer
// than the preprocessor writes (271 characters) are all reported.
TEST_F(ParseTest, EveryTokenOfAHandWrittenListFileIsScanned) {
  // '-' is character 271
  const std::string cut =
      "0x11 000003 " + std::string(200, 'a') + " " + std::string(56, 'b') + " -5 ";
  // "7g" is the faulty literal in both the instruction line and the text line that begins with
  // "5". In the third line, 12 + 200 + 1 + 56 + 1 = 270 characters come before the '-'.
  const std::string out =
      FirstPass(CodeLine(0x10, 2, "mov 7g ") + TextLine("5 org 7g ") + cut + "\n");
  // Counts every occurrence, restarting each search one character past the last hit.
  size_t invalid = 0;
  for (size_t at = out.find("Invalid number"); at != std::string::npos;
       at = out.find("Invalid number", at + 1))
    ++invalid;
  EXPECT_EQ(invalid, 3u) << out;
}

}  // namespace
