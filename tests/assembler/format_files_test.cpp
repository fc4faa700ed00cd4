/*
 * Feeds format files in through an include in a list file and checks what the parser stores and
 * prints. ReadFormat writes fmt.meta, runs the fixture's first pass, and returns the console text
 * that follows the Goto progress line. Constant and Command look entries up, and Parameters and
 * Fields flatten a command's lists for comparison. A format file is read in two sections,
 * constants then commands. Each section is announced by a progress line, and its errors appear
 * after that line with fmt.meta's own line numbers.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "exit_status.h"
#include "parse_fixture.h"

namespace {

// A list file that reads the one format file fmt.meta.
const char* const kIncludeList = "              include \"fmt \"\n";

// In the output, errors of the constant section fall between these two lines and errors of the
// command section follow the second.
const char* const kConstantLine = "Decoding fmt.meta ,generating the Constant table.......\n";
const char* const kCommandLine = "Decoding fmt.meta, generating the command table.......\n";

class FormatFileTest : public ParseTest {
 protected:
  // Reads fmt.meta through a list file; returns the console output that
  // follows the Goto table's progress line.
  std::string ReadFormat(const std::string& format) {
    WriteFile("fmt.meta", format);
    const std::string out = FirstPass(kIncludeList);
    // rfind at position 0 matches only at the start, so this checks that the output begins with
    // the Goto line.
    EXPECT_EQ(out.rfind(kGotoLine, 0), 0u) << out;
    return out.substr(std::string(kGotoLine).size());
  }

  void ExpectNumber(const char* name, int value) {
    const NameNode* node = Constant(name);
    // ASSERT returns only from this helper; the test goes on.
    ASSERT_NE(node, nullptr) << name;
    EXPECT_EQ(node->item.kind, DataItem::kValue);
    EXPECT_EQ(node->item.constant.valueKind, DataItem::kNumber) << name;
    EXPECT_EQ(node->item.constant.value, value) << name;
  }

  // The fields of a command as (shift, width, value kind, number or name).
  struct Field {
    int shift;
    int width;
    int valueKind;
    int value;
    std::string name;
    bool operator==(const Field& o) const {
      return shift == o.shift && width == o.width && valueKind == o.valueKind && value == o.value &&
             name == o.name;
    }
    friend std::ostream& operator<<(std::ostream& out, const Field& f) {
      return out << "{shift " << f.shift << ", width " << f.width << ", kind " << f.valueKind
                 << ", " << f.value << ", '" << f.name << "'}";
    }
  };
  static std::vector<Field> Fields(const NameNode* command) {
    std::vector<Field> fields;
    const CDataList* list = command->item.command.fields;
    // A command without fields keeps a null list rather than an empty one.
    if (list == nullptr) return fields;
    for (const DataElement* e = list->head; e != nullptr; e = e->next) {
      const auto& f = e->item.field;
      EXPECT_EQ(e->item.kind, DataItem::kField);
      // Name fields record value 0 and number fields an empty name, so only the member in use is
      // compared.
      if (f.valueKind == DataItem::kName)
        fields.push_back({f.shift, f.width, f.valueKind, 0, f.chName});
      else
        fields.push_back({f.shift, f.width, f.valueKind, f.value, ""});
    }
    return fields;
  }
  static std::vector<std::string> Parameters(const NameNode* command) {
    std::vector<std::string> names;
    const CDataList* list = command->item.command.parameters;
    if (list == nullptr) return names;
    for (const DataElement* e = list->head; e != nullptr; e = e->next) {
      EXPECT_EQ(e->item.kind, DataItem::kParameter);
      names.push_back(e->item.parameter.chName);
    }
    return names;
  }
};

TEST_F(FormatFileTest, ConstantsInBothOrdersAndDefaults) {
  const std::string out = ReadFormat(
      "// plain constants, number first or name first\n"
      "5 five\n"
      "SIX 6\n"
      "-1 minus\n"
      "default dflt = 0x1f\n"
      "default alias = Five\n"
      "default dangling = nowhere\n"
      "width 32 wide\n"
      "const 7 konst\n"
      "/* a comment */ ( )\n");
  // A clean read prints only the two progress lines.
  EXPECT_EQ(out, std::string(kConstantLine) + kCommandLine);
  ExpectNumber("five", 5);
  // The name-first form "SIX 6" is stored lower-cased, so the lookup of "SIX" finds nothing.
  ExpectNumber("six", 6);
  ExpectNumber("minus", -1);
  ExpectNumber("dflt", 31);
  for (const char* name : {"alias", "dangling"}) {
    const NameNode* node = Constant(name);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->item.constant.valueKind, DataItem::kName);
  }
  // An alias is stored lower-cased ("Five" becomes "five"), and it is stored even when no constant
  // has that name.
  EXPECT_STREQ(Constant("alias")->item.constant.chAlias, "five");
  EXPECT_STREQ(Constant("dangling")->item.constant.chAlias, "nowhere");
  EXPECT_EQ(Constant("SIX"), nullptr);
  // The "width" and "const" lines create no constants, and no commands are entered.
  EXPECT_EQ(Constant("wide"), nullptr);
  EXPECT_EQ(Constant("konst"), nullptr);
  EXPECT_EQ(parser_->commands->count, 0u);
}

struct FlagCase {
  const char* flag;  // given as with -d, or null
  int speed;
};

void PrintTo(const FlagCase& c, std::ostream* out) {
  *out << (c.flag != nullptr ? c.flag : "(none)");
}

class ConditionalConstantTest : public FormatFileTest,
                                public ::testing::WithParamInterface<FlagCase> {};

TEST_P(ConditionalConstantTest, IfdefSelectsByFlag) {
  // The define must exist before ReadFormat, which reads the file.
  if (GetParam().flag != nullptr) preprocessor_->AddDefine(GetParam().flag);
  const std::string out = ReadFormat(
      "ifdef fast\n"
      "1 speed\n"
      "else\n"
      "2 speed\n"
      "endif\n"
      "3 after\n"
      "ifdef fast 4 fastonly endif\n");
  EXPECT_EQ(out, std::string(kConstantLine) + kCommandLine);
  ExpectNumber("speed", GetParam().speed);
  ExpectNumber("after", 3);
  // The one-line form "ifdef fast 4 fastonly endif" follows the flag too.
  EXPECT_EQ(Constant("fastonly") != nullptr, GetParam().speed == 1);
}

INSTANTIATE_TEST_SUITE_P(Flags, ConditionalConstantTest,
                         ::testing::Values(FlagCase{"fast", 1}, FlagCase{nullptr, 2},
                                           // -d names are stored as typed, file names lower-cased
                                           FlagCase{"FAST", 2}));

TEST_F(FormatFileTest, IfdefAroundFormatBlocksHasNoEffect) {
  ReadFormat(
      "format ! 1 one end\n"
      "ifdef nope\n"
      "format ! 2 two end\n"
      "endif\n");
  // ifdef has no effect in the command section, so both blocks are entered.
  EXPECT_NE(Command("one"), nullptr);
  EXPECT_NE(Command("two"), nullptr);
}

TEST_F(FormatFileTest, CommandWithOpcodeParametersAndFields) {
  const std::string out = ReadFormat(
      "1 r1\n"
      "format ! 0x1FF Add\n"
      "% dst\n"
      "% src\n"
      "[8] opcode\n"
      "[4] dst\n"
      "[4] src\n"
      "[16] 0x5\n"
      "end\n"
      "format\n"
      "! 3 nop\n"
      "end\n");
  EXPECT_EQ(out, std::string(kConstantLine) + kCommandLine);
  ExpectNumber("r1", 1);

  const NameNode* add = Command("add");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->item.kind, DataItem::kCommand);
  // Only the low 8 bits of the opcode are kept: 0x1FF becomes 0xFF. Fields fill 32 bits from the
  // top: 32-8=24, 24-4=20, 20-4=16 and 16-16=0.
  EXPECT_EQ(add->item.command.opcode, 0xFF);
  EXPECT_EQ(add->item.command.parameterCount, 2);
  EXPECT_EQ(Parameters(add), (std::vector<std::string>{"dst", "src"}));
  EXPECT_EQ(Fields(add), (std::vector<Field>{{24, 8, DataItem::kName, 0, "opcode"},
                                             {20, 4, DataItem::kName, 0, "dst"},
                                             {16, 4, DataItem::kName, 0, "src"},
                                             {0, 16, DataItem::kNumber, 5, ""}}));

  const NameNode* nop = Command("nop");
  ASSERT_NE(nop, nullptr);
  // The header may continue on the line after "format". No '%' or '[' lines leave both lists null.
  EXPECT_EQ(nop->item.command.opcode, 3);
  EXPECT_EQ(nop->item.command.parameterCount, 0);
  EXPECT_EQ(nop->item.command.parameters, nullptr);
  EXPECT_EQ(nop->item.command.fields, nullptr);
}

TEST_F(FormatFileTest, BlockWithoutEndSwallowsTheNextBlock) {
  // A header inside an open block is read past, so "skipped" is never entered and the next "end"
  // closes nop. The same happens after a parameter line, and no error is printed.
  const std::string out = ReadFormat(
      "format ! 1 nop\n"
      "format ! 2 skipped\n"
      "end\n"
      "format ! 3 par\n"
      "% p\n"
      "format ! 4 alsoskipped\n"
      "end\n"
      "format ! 5 last end\n");
  EXPECT_EQ(out, std::string(kConstantLine) + kCommandLine);
  EXPECT_NE(Command("nop"), nullptr);
  EXPECT_EQ(Command("skipped"), nullptr);
  EXPECT_NE(Command("par"), nullptr);
  EXPECT_EQ(Command("alsoskipped"), nullptr);
  EXPECT_NE(Command("last"), nullptr);
}

TEST_F(FormatFileTest, FieldLinesWithoutEndReportEveryStrayToken) {
  const std::string out = ReadFormat(
      "format ! 1 a\n"
      "[8] opcode\n"
      "format ! 2 b\n"
      "end\n");
  const std::string error = "*** ERROR :File fmt.meta Line    3 Col  0 Invalid expression\n";
  EXPECT_EQ(out, std::string(kConstantLine) + kCommandLine + "format ! 2 b\n" + error + error +
                     error + error);
  EXPECT_NE(Command("a"), nullptr);
  EXPECT_EQ(Command("b"), nullptr);
}

TEST_F(FormatFileTest, WidthsUpToThirtyTwoBits) {
  const std::string out = ReadFormat(
      "format ! 1 full\n"
      "[16] 1\n"
      "[16] 2\n"
      "end\n"
      "format ! 2 over\n"
      "[16] 1\n"
      "[16] 2\n"
      "[1] 3\n"
      "[4] 4\n"
      "end\n"
      "format ! 3 next end\n");
  // 16+16 uses all 32 bits. "[1] 3" gets shift -1 and is reported as Incorrect Field Offset but
  // kept. The lines after it, up to the block's end, are skipped, and the next block is read
  // normally.
  EXPECT_EQ(out, std::string(kConstantLine) + kCommandLine + "[1] 3\n" +
                     "*** ERROR :File fmt.meta Line    8 Col  0 Incorrect Field Offset\n");
  EXPECT_EQ(Fields(Command("full")), (std::vector<Field>{{16, 16, DataItem::kNumber, 1, ""},
                                                         {0, 16, DataItem::kNumber, 2, ""}}));
  // The field that crosses bit 0 stays; the lines after it are not read.
  EXPECT_EQ(Fields(Command("over")), (std::vector<Field>{{16, 16, DataItem::kNumber, 1, ""},
                                                         {0, 16, DataItem::kNumber, 2, ""},
                                                         {-1, 1, DataItem::kNumber, 3, ""}}));
  EXPECT_NE(Command("next"), nullptr);
}

TEST_F(FormatFileTest, LongFieldNameIsCutToTheBuffer) {
  const std::string longName(250, 'n');
  ReadFormat("format ! 1 c\n[8] " + longName + "\nend\n");
  const std::vector<Field> fields = Fields(Command("c"));
  ASSERT_EQ(fields.size(), 1u);
  // Of 250 characters, 247 fit in the field name buffer.
  EXPECT_EQ(fields[0].name, std::string(247, 'n'));
}

TEST_F(FormatFileTest, FailedConstantsStayWithValueZero) {
  ReadFormat(
      "noval\n"
      "default nokind = (\n");
  // A name without a number is still entered, with value 0. A default whose value cannot be read
  // keeps kind 0 and value 0.
  ExpectNumber("noval", 0);
  const NameNode* node = Constant("nokind");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->item.constant.valueKind, 0);
  EXPECT_EQ(node->item.constant.value, 0);
}

// One error of the constant or command section: the format file, and the
// console output between the two progress lines (constant errors) or after
// them (command errors).
struct ErrorCase {
  const char* name;
  const char* format;
  const char* constantErrors;
  const char* commandErrors;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class FormatErrorTest : public FormatFileTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(FormatErrorTest, ReportsWithFormatFilePosition) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(ReadFormat(c.format),
            std::string(kConstantLine) + c.constantErrors + kCommandLine + c.commandErrors);
}

const ErrorCase kErrorCases[] = {
    {"NameWithoutNumber", "five\n",
     "five\n"
     "*** ERROR :File fmt.meta Line    1 Col  0 Invalid Format parameter\n",
     ""},
    {"NumberWithoutName", "5 5\n",
     "5 5\n"
     "*** ERROR :File fmt.meta Line    1 Col  0 Invalid Format parameter\n",
     ""},
    {"DefaultWithoutName", "\ndefault\n",
     "default\n"
     "*** ERROR :File fmt.meta Line    2 Col  0 Invalid Format parameter\n",
     ""},
    {"IncludeInConstantSection", "include \"x\"\n",
     "include \"x\"\n"
     "*** ERROR :File fmt.meta Line    1 Col  0 Invalid Format parameter\n"
     "*** ERROR :File fmt.meta Line    1 Col  0 Invalid Format parameter\n"
     "*** ERROR :File fmt.meta Line    1 Col  0 Invalid Format parameter\n",
     ""},
    {"IncludeInCommandSectionIsPassedOver", "format ! 1 a end\ninclude \"x\"\n", "", ""},
    {"RedefinedConstant", "5 five\nfive 6\n",
     "five 6\n"
     "*** ERROR :File fmt.meta Line    2  Redefined Constant  'five'\n",
     ""},
    // The statement ends at the name; the rest of its line are statements.
    {"RedefinedDefault", "default d = 1\ndefault d = 2\n",
     "default d = 2\n"
     "*** ERROR :File fmt.meta Line    2  Redefined Constant  'd'\n"
     "*** ERROR :File fmt.meta Line    2 Col  0 Invalid Format parameter\n"
     "*** ERROR :File fmt.meta Line    2 Col  1 Invalid Format parameter\n",
     ""},
    {"EndOfFileInSkippedIfdef", "ifdef nope\n5 five\n",
     "*** ERROR :File fmt.meta Line    3 Col  0 Unexpected end of file\n", ""},
    {"EndOfFileInSkippedElse", "else\n5 five\n",
     "*** ERROR :File fmt.meta Line    3 Col  0 Unexpected end of file\n", ""},
    {"HeaderWithoutBang", "format 5 add\nend\n", "",
     "format 5 add\n"
     "*** ERROR :File fmt.meta Line    1 Col  0 Invalid expression\n"},
    {"HeaderWithoutOpcode", "format ! add\nend\n", "",
     "format ! add\n"
     "*** ERROR :File fmt.meta Line    1 Col  0 Invalid expression\n"},
    {"HeaderWithoutWordName", "format ! 1 5\nend\n", "", ""},
    {"RedefinedCommand", "format ! 1 add\nend\nformat ! 2 add\nend\n", "",
     "format ! 2 add\n"
     "*** ERROR :File fmt.meta Line    3  Redefined Command  'add'\n"},
    {"RedefinedParameter", "format ! 1 add\n% a\n% a\nend\n", "",
     "% a\n"
     "*** ERROR :File fmt.meta Line    3  Redefined Parameter  'a'\n"},
    {"FieldWithoutBracket", "format ! 1 add\n[8 opcode\nend\n", "",
     "[8 opcode\n"
     "*** ERROR :File fmt.meta Line    2 Col  0 Invalid expression\n"},
    {"StrayTokenBetweenFields", "format ! 1 add\n[8] opcode\n5\n[8] 1\nend\n", "",
     "5\n"
     "*** ERROR :File fmt.meta Line    3 Col  0 Invalid expression\n"},
};

INSTANTIATE_TEST_SUITE_P(Errors, FormatErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatFileTest, ErrorsLeaveWhatWasEnteredBefore) {
  ReadFormat(
      "5 five\n"
      "five 6\n"
      "format ! 1 add\n"
      "% a\n"
      "% a\n"
      "% b\n"
      "[8] 1\n"
      "[8 opcode\n"
      "[8] b\n"
      "end\n"
      "format ! 2 add end\n");
  // The redefinition "five 6" leaves the first value, 5.
  ExpectNumber("five", 5);
  const NameNode* add = Command("add");
  // The second "add" block is a redefinition, so opcode 1 stays. The repeated "% a" is not
  // counted, giving two parameters, a and b.
  EXPECT_EQ(add->item.command.opcode, 1);
  EXPECT_EQ(add->item.command.parameterCount, 2);
  // "[8] 1" sits at 24. The broken "[8 opcode" still uses up its 8 bits (24-8=16), so "[8] b"
  // lands at 16-8=8.
  EXPECT_EQ(Parameters(add), (std::vector<std::string>{"a", "b"}));
  // The field without its ']' is counted but adds nothing.
  EXPECT_EQ(Fields(add), (std::vector<Field>{{24, 8, DataItem::kNumber, 1, ""},
                                             {8, 8, DataItem::kName, 0, "b"}}));
}

TEST_F(FormatFileTest, MissingFormatFileEndsTheRun) {
  WriteFile("prog.list", "              include \"nothere \"\n");
  // Constructing CParse reads prog.list at once. The blank inside the quotes is dropped and
  // ".meta" is added, so the missing nothere.meta ends the process with the open-source-file
  // status.
  EXPECT_EXIT({ CParse parse(preprocessor_.get()); },
              ::testing::ExitedWithCode(ExitStatusOf(fatalOpenSourceFile)),
              "can not find file.*nothere\\.meta");
}

}  // namespace
