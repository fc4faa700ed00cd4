/*
 * Checks the intermediate code file that the two parsing passes write from a list file. Each
 * parameterized case writes fmt.meta with the constants below and runs BothPasses over a list made
 * of the include line and the case's lines. It then compares the console output and the bytes of
 * prog.icode with what the case expects. A separate death test makes prog.icode unwritable and
 * expects the run to end with the fatal code for creating that file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "diagnostics.h"
#include "exit_status.h"
#include "fatal_line.h"
#include "parse_fixture.h"

namespace {

// Printed once before any error line, so every case's expected console output is this line
// followed by its errors, or nothing more when errors is empty.
const char* const kProgress = "Decoding prog.meta, generating the intermediate file.......\n";

// Constants for the operands: plain, default with a number, default naming
// a constant, naming a missing one and naming another alias.
const char* const kFormat =
    "1 r1\n"
    "5 both\n"
    "default d = 7\n"
    "default alias = r1\n"
    "default dangling = nowhere\n"
    "default chain = alias\n";

// Prepended to every case's list so the constants of fmt.meta are defined before its instruction
// lines refer to them.
const char* const kIncludeLine = "              include \"fmt \"\n";

struct IcodeCase {
  const char* name;
  std::string list;    // the list file's lines after the include line
  std::string icode;   // the whole intermediate code file
  std::string errors;  // console output after the progress line
};

// Lets gtest show a failing parameter by its case name instead of dumping the strings.
void PrintTo(const IcodeCase& c, std::ostream* out) { *out << c.name; }

class IntermediateTest : public ParseTest, public ::testing::WithParamInterface<IcodeCase> {};

TEST_P(IntermediateTest, WritesTheIntermediateCodeFile) {
  const IcodeCase& c = GetParam();
  // The include line reads fmt.meta, so it has to exist before the passes run.
  WriteFile("fmt.meta", kFormat);
  const std::string out = BothPasses(kIncludeLine + c.list);
  EXPECT_EQ(out, kProgress + c.errors);
  EXPECT_EQ(ReadBytes("prog.icode"), c.icode);
}

// Ten ones joined by nine plus signs: 19 tokens that sum to 10. In OverlongOperand the first
// operand fits the twenty slots and gives 0x0000000a. The second operand adds + 99 + 5, so its
// 21st token is 99; that token is reported and the operand gives no field.
const std::string kTen = "1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 ";  // 19 tokens

// Addresses print as eight decimal digits and source line numbers as hex words, so 0x1f gives
// 00000031 and 000042 gives 0x0000002a. r1 resolves through fmt.meta to 1. Left to right, 1 | 2 +
// 4 is 3 + 4 = 7, and -1 + -1 prints as 0xfffffffe. The address 0xffffffff prints as -00000001.
const IcodeCase kCases[] = {
    {"RegisterAndNumber", "0x1f 000042 add r1 ,5 \n",
     " 00000031  0x0000002a add  0x00000001 , 0x00000005 \r\n", ""},
    {"NoOperands", "0x5 000012 nop \n", " 00000005  0x0000000c nop \r\n", ""},
    {"NineDigitAddress", "0xfffffff 000001 nop \n", " 268435455  0x00000001 nop \r\n", ""},
    {"NegativeAddress", "0xffffffff 000001 nop \n", " -00000001  0x00000001 nop \r\n", ""},
    {"TrailingComma", "0x0 000001 add 1 ,\n", " 00000000  0x00000001 add  0x00000001 ,\r\n", ""},
    {"DoubleComma", "0x0 000001 add 1 ,,2 \n",
     " 00000000  0x00000001 add  0x00000001 ,, 0x00000002 \r\n", ""},
    {"LeftToRight", "0x0 000001 add 3 + 4 ,1 | 2 + 4 ,0x10 + -1 ,-1 + -1 \n",
     " 00000000  0x00000001 add  0x00000007 , 0x00000007 , 0x0000000f , 0xfffffffe \r\n", ""},
    // Label lines and text lines give no line; a label wins over a constant.
    {"LabelsBeforeConstants",
     "              org 0x9\n:      000002 both:\n0x9 000003 nop \n"
     "0xa 000004 mov both ,r1 ,d ,alias \n              end\n",
     " 00000009  0x00000003 nop \r\n"
     " 00000010  0x00000004 mov  0x00000009 , 0x00000001 , 0x00000007 , 0x00000001 \r\n",
     ""},
    {"UnknownNames", "0x0 000042 mov nowhere ,dangling ,chain ,4 + nowhere \n",
     " 00000000  0x0000002a mov  0x00000000 , 0x00000000 , 0x00000000 , 0x00000008 \r\n",
     "0x0 000042 mov nowhere ,dangling ,chain ,4 + nowhere \n"
     "*** ERROR :File prog.meta Line   42  Unrecognizable label or constant  'nowhere'\n"
     "*** ERROR :File prog.meta Line   42  Unrecognizable label or constant  'dangling'\n"
     "*** ERROR :File prog.meta Line   42  Unrecognizable label or constant  'chain'\n"
     "*** ERROR :File prog.meta Line   42  Unrecognizable label or constant  'nowhere'\n"},
    {"InvalidExpressions", "0x0 000042 add 5 + ,5 6 ,5 6 7 ,5 r1 6 \n",
     " 00000000  0x0000002a add ,, 0x00000005 , 0x00000005 \r\n",
     "0x0 000042 add 5 + ,5 6 ,5 6 7 ,5 r1 6 \n"
     "*** ERROR :File prog.meta Line   42  Invalid expression  '+'\n"
     "*** ERROR :File prog.meta Line   42  Invalid expression  '6'\n"
     "*** ERROR :File prog.meta Line   42  Invalid expression  '7'\n"
     "*** ERROR :File prog.meta Line   42  Invalid expression  '6'\n"},
    {"KeywordAloneIsZero", "0x0 000001 add include \n",
     " 00000000  0x00000001 add  0x00000000 \r\n", ""},
    // Before its source line number is read, the position is the list's.
    {"NoSourceLineNumber", "0x5 abc nop \n", " 00000005 nop \r\n",
     "0x5 abc nop \n"
     "*** ERROR :File prog.meta Line    2 Col  0 Incorrect  iCode file\n"},
    {"IncludeInsideASection", "0x3 000004 include \"fmt \"\n",
     " 00000003  0x00000004  0x00000000 \r\n",
     "0x3 000004 include \"fmt \"\n"
     "*** ERROR :File prog.meta Line    4 Col  6 Invalid expression\n"
     "*** ERROR :File prog.meta Line    4  Unrecognizable label or constant  'fmt'\n"
     "*** ERROR :File prog.meta Line    4  Invalid expression  '\"'\n"},
    {"AddressOutOfRange", "0x10000000 000001 nop \n0x1 000002 nop \n",
     " 00000001  0x00000002 nop \r\n",
     "0x10000000 000001 nop \n"
     "*** ERROR :File prog.meta Line    2 Col  0 Integer literal out of range\n"},
    {"EndOfFileInsideTheLine", "0x5 000012 add 3\x7f",
     " 00000005  0x0000000c add  0x00000003  0x0000007f ", ""},
    // Twenty slots: an operand of more tokens is reported at the first
    // token beyond them and gives no field.
    {"OverlongOperand", "0x0 000042 add " + kTen + "," + kTen + "+ 99 + 5 \n",
     " 00000000  0x0000002a add  0x0000000a ,\r\n",
     "0x0 000042 add " + kTen + "," + kTen + "+ 99 + 5 \n" +
         "*** ERROR :File prog.meta Line   42  Invalid expression  '99'\n"},
    {"NoInstructionLines", ":      000001 a:\n              end\n", "", ""},
};

// The name generator uses each case's name as the test name suffix, so names must be unique and
// valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Lines, IntermediateTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParseTest, IntermediateFileThatCannotBeWrittenIsFatal) {
  // A link from prog.icode to /dev/full makes every write to it fail for lack of space.
  // GenerateIntermediateFile alone must then exit with the status and message of
  // fatalCreateIcodeFile.
  std::filesystem::create_symlink("/dev/full", "prog.icode");
  WriteFile("prog.list", "0x0 000001 nop \n");
  EXPECT_EXIT(
      {
        CParse parse(preprocessor_.get());
        parse.GenerateIntermediateFile();
      },
      ::testing::ExitedWithCode(ExitStatusOf(fatalCreateIcodeFile)),
      FatalPattern(fatalCreateIcodeFile));
}

}  // namespace
