#include "codegen.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "exit_status.h"
#include "fatal_line.h"
#include "parser.h"
#include "preprocessor.h"
#include "run_files.h"
#include "run_settings.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

// One ucode record on disk: bit 31 first, then CR LF.
std::string Word(uint32_t value) {
  std::string record;
  for (int bit = 31; bit >= 0; --bit) record += ((value >> bit) & 1u) ? '1' : '0';
  return record + "\r\n";
}

std::string Filler(char c) { return std::string(32, c) + "\r\n"; }

// An intermediate code line as the parser writes it: " %.8d ", " 0x%.8x ",
// "%s ", then " 0x%.8x " per operand with ',' between, and the line end.
std::string Icode(int address, int sourceLine, const std::string& command,
                  std::initializer_list<int> operands = {}) {
  char field[64];
  std::snprintf(field, sizeof field, " %.8d  0x%.8x %s ", address, sourceLine, command.c_str());
  std::string line = field;
  bool first = true;
  for (int operand : operands) {
    if (!first) line += ',';
    std::snprintf(field, sizeof field, " 0x%.8x ", static_cast<unsigned>(operand));
    line += field;
    first = false;
  }
  return line + "\r\n";
}

// The error lines among the console lines.
std::vector<std::string> ErrorLines(const std::string& console) {
  std::vector<std::string> errors;
  std::istringstream lines(console);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("*** ERROR", 0) == 0) errors.push_back(line);
  return errors;
}

std::string ErrorAt(int line, int column, const char* message) {
  char text[256];
  std::snprintf(text, sizeof text, "*** ERROR :File prog.meta Line %4d Col %2d %s", line, column,
                message);
  return text;
}

std::string ErrorWith(int line, const char* message, const char* quoted) {
  char text[256];
  std::snprintf(text, sizeof text, "*** ERROR :File prog.meta Line %4d  %s  '%s'", line, message,
                quoted);
  return text;
}

struct Field {
  int width;
  const char* name;  // null: the field holds number
  int number;
};

class CodeGenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunState();
    std::strcpy(chSourceFileName, "prog.meta");
    std::snprintf(chIcodeFileName, sizeof chIcodeFileName, "%s", dir.path("prog.icode").c_str());
  }

  void Constant(const char* name, int value) {
    NameNode* node = constants.Insert(name, DataItem::kValue);
    node->item.constant.valueKind = DataItem::kNumber;
    node->item.constant.value = value;
  }

  void Alias(const char* name, const char* target) {
    NameNode* node = constants.Insert(name, DataItem::kValue);
    node->item.constant.valueKind = DataItem::kName;
    std::strcpy(node->item.constant.chAlias, target);
  }

  // A command as the format reader enters it: fields packed from bit 31 down.
  NameNode* Command(const char* name, int opcode, std::initializer_list<const char*> parameters,
                    std::initializer_list<Field> fields) {
    NameNode* node = commands.Insert(name, DataItem::kCommand);
    DataItem::CommandData& command = node->item.command;
    command.opcode = static_cast<uint8_t>(opcode);
    if (parameters.size() > 0) command.parameters = new CDataList;
    for (const char* parameter : parameters) {
      DataElement* element = command.parameters->NewElement();
      element->item.kind = DataItem::kParameter;
      std::strcpy(element->item.parameter.chName, parameter);
      ++command.parameterCount;
    }
    if (fields.size() > 0) command.fields = new CDataList;
    int total = 0;
    for (const Field& field : fields) {
      total += field.width;
      DataElement* element = command.fields->NewElement();
      element->item.kind = DataItem::kField;
      element->item.field.shift = 32 - total;
      element->item.field.width = field.width;
      if (field.name != nullptr) {
        element->item.field.valueKind = DataItem::kName;
        std::strcpy(element->item.field.chName, field.name);
      } else {
        element->item.field.valueKind = DataItem::kNumber;
        element->item.field.value = field.number;
      }
    }
    return node;
  }

  // Runs the code generator over icode; returns the console output.
  std::string Generate(const std::string& icode, bool fill = true) {
    runFiles.Clear();  // each call is a run of its own
    WriteFile(chIcodeFileName, icode);
    testing::internal::CaptureStdout();
    {
      CCodeGen codeGen(dir.path("prog").c_str(), ".rom");
      codeGen.Generate(&constants, &commands, fill);
    }
    return testing::internal::GetCapturedStdout();
  }

  std::string Ucode() const { return ReadBytes(dir.path("prog.rom")); }

  ScratchDir dir;
  NameTable constants;
  NameTable commands;
};

TEST_F(CodeGenTest, EmptyIntermediateFileGivesEmptyUcodeFileAndTheProgressLine) {
  const std::string console = Generate("");
  EXPECT_EQ(console, "Decoding  prog.meta , generating the ucode file.......\n");
  EXPECT_EQ(Ucode(), "");
  EXPECT_EQ(nErrorCount, 0);
}

TEST_F(CodeGenTest, FillerRecordsFollowTheFillSettingAndTheFillerCharacter) {
  struct Case {
    bool fill;
    char filler;
    char expected;
  };
  const Case cases[] = {
      {true, '\0', '\0'},  // default: 32 NUL bytes, not the digit 0
      {false, '\0', '0'},  // option -0
      {true, 'x', 'x'},    // filler directive
      {false, 'x', '0'},   // -0 wins over the directive
  };
  Command("nop", 0x01, {}, {{8, "opcode", 0}});
  for (const Case& c : cases) {
    chFiller = c.filler;
    Generate(Icode(3, 7, "nop"), c.fill);
    const std::string expected =
        Filler(c.expected) + Filler(c.expected) + Filler(c.expected) + Word(0x01000000);
    EXPECT_EQ(Ucode(), expected) << "fill " << c.fill << " filler " << int(c.filler);
    EXPECT_EQ(Ucode().size(), 136u);
  }
}

TEST_F(CodeGenTest, OpcodeParameterAndNumberFieldsMakeTheWord) {
  Command("op", 0x12, {"p"}, {{8, "opcode", 0}, {8, "p", 0}, {16, nullptr, 5}});
  Generate(Icode(0, 1, "op", {0x1FF}));
  EXPECT_EQ(Ucode(), "00010010111111110000000000000101\r\n");  // 0x12FF0005
}

TEST_F(CodeGenTest, NarrowOpcodeFieldAddsItsExcessBitsIntoTheFieldAbove) {
  Command("op", 0x1F, {}, {{4, nullptr, 3}, {4, "opcode", 0}});
  Generate(Icode(0, 1, "op"));
  EXPECT_EQ(Ucode(), Word(0x4F000000));
}

TEST_F(CodeGenTest, FieldsAreCutToTheirWidthAndTheTopFieldKeepsAllBits) {
  Command("wide", 0, {"p"}, {{32, "p", 0}});
  Command("cut", 0, {}, {{4, nullptr, 0x35}, {28, nullptr, -1}});
  Command("bare", 0x77, {}, {});
  Generate(Icode(0, 1, "wide", {-1}) + Icode(1, 2, "cut") + Icode(2, 3, "bare"));
  EXPECT_EQ(Ucode(), Word(0xFFFFFFFF) + Word(0x5FFFFFFF) + Word(0));
}

TEST_F(CodeGenTest, MissingOperandsTakeTheDefaults) {
  struct Case {
    const char* what;
    std::string operands;  // the operand part of the line
    uint32_t word;
  };
  const Case cases[] = {
      {"one operand", " 0x00000001 ", 0x01202100},
      {"one operand and a trailing comma", " 0x00000001 ,", 0x01202100},
      {"no operand", "", 0x10202100},
      {"four operands", " 0x00000001 , 0x00000002 , 0x00000003 , 0x00000004 ", 0x01020300},
      {"two operands", " 0x00000001 , 0x00000002 ", 0x01022100},
  };
  Constant("p1", 0x10);
  Constant("p2", 0x20);
  Constant("p3", 0x21);
  Command("op", 0, {"p1", "p2", "p3"}, {{8, "p1", 0}, {8, "p2", 0}, {8, "p3", 0}});
  for (const Case& c : cases) {
    Generate(" 00000000  0x00000001 op " + c.operands + "\r\n");
    EXPECT_EQ(Ucode(), Word(c.word)) << c.what;
  }
  EXPECT_EQ(nErrorCount, 0);
}

TEST_F(CodeGenTest, ParameterWithoutDefaultReportsAndTakesZeroNotTheEarlierValue) {
  Command("op", 0, {"a", "b"}, {{16, "a", 0}, {16, "b", 0}});
  const std::string console = Generate(Icode(0, 4, "op", {0x11, 0x22}) + Icode(1, 5, "op"));
  EXPECT_EQ(Ucode(), Word(0x00110022) + Word(0));
  ASSERT_EQ(ErrorLines(console).size(), 2u);
  EXPECT_EQ(nErrorCount, 2);
  for (const std::string& line : ErrorLines(console))
    EXPECT_NE(line.find("Line    5 Col"), std::string::npos) << line;
  for (const std::string& line : ErrorLines(console))
    EXPECT_NE(line.find("Missing parameter"), std::string::npos) << line;
}

TEST_F(CodeGenTest, DefaultAliasesStandForTheConstantTheyNameOneLevelDeep) {
  Constant("base", 0x0A);
  Alias("p", "base");     // default of p: base
  Alias("q", "p");        // an alias of an alias: no value
  Alias("r", "missing");  // names nothing
  Command("ap", 0, {"p"}, {{8, "p", 0}});
  Command("aq", 0, {"q"}, {{8, "q", 0}});
  Command("ar", 0, {"r"}, {{8, "r", 0}});
  const std::string console = Generate(Icode(0, 1, "ap") + Icode(1, 2, "aq", {0x33}) +
                                       Icode(2, 3, "aq") + Icode(3, 4, "ar"));
  EXPECT_EQ(Ucode(), Word(0x0A000000) + Word(0x33000000) + Word(0) + Word(0));
  const std::vector<std::string> errors = ErrorLines(console);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("Line    3 Col"), std::string::npos);
  EXPECT_NE(errors[0].find("Missing parameter"), std::string::npos);
  EXPECT_NE(errors[1].find("Line    4 Col"), std::string::npos);
}

TEST_F(CodeGenTest, FieldNamesTakeOpcodeThenParameterThenConstant) {
  Constant("x", 0x0F);
  Constant("opcode", 0x55);
  Constant("base", 0x0C);
  Alias("viaalias", "base");
  Alias("twice", "viaalias");
  Command("op", 0xA5, {"x", "opcode"},
          {{8, "opcode", 0}, {8, "x", 0}, {8, "viaalias", 0}, {4, "twice", 0}, {4, "nothing", 0}});
  const std::string console = Generate(Icode(0, 9, "op", {0x42, 0x66}));
  // opcode field: the opcode, not the parameter or constant of that name;
  // x: the parameter, not the constant; viaalias: base; twice and nothing add nothing.
  EXPECT_EQ(Ucode(), Word(0xA5420C00));
  EXPECT_EQ(ErrorLines(console),
            (std::vector<std::string>{ErrorWith(9, "Unrecognizable input", "twice"),
                                      ErrorWith(9, "Unrecognizable input", "nothing")}));
}

// A command of thousands of parameters and fields: every instruction takes
// its operands, defaults the rest, and finds the parameter each field names.
TEST_F(CodeGenTest, ACommandOfManyParametersAndFieldsAssemblesEveryInstruction) {
  constexpr int kParameters = 3000;
  std::vector<std::string> names;
  for (int i = 0; i < kParameters; ++i) names.push_back("p" + std::to_string(i));
  for (int i = 0; i < kParameters; ++i) Constant(names[i].c_str(), 0x30 + i % 16);
  NameNode* node = commands.Insert("wide", DataItem::kCommand);
  DataItem::CommandData& command = node->item.command;
  command.opcode = 0x5A;
  command.parameters = new CDataList;
  for (const std::string& name : names) {
    DataElement* element = command.parameters->NewElement();
    element->item.kind = DataItem::kParameter;
    std::strcpy(element->item.parameter.chName, name.c_str());
    ++command.parameterCount;
  }
  // [8] opcode, [0] p0 ... [0] p2998 (no bits), [8] p2999, [16] p1.
  command.fields = new CDataList;
  auto field = [&](int shift, int width, const char* name) {
    DataElement* element = command.fields->NewElement();
    element->item.kind = DataItem::kField;
    element->item.field.shift = shift;
    element->item.field.width = width;
    element->item.field.valueKind = DataItem::kName;
    std::strcpy(element->item.field.chName, name);
  };
  field(24, 8, "opcode");
  for (int i = 0; i + 1 < kParameters; ++i) field(24, 0, names[i].c_str());
  field(16, 8, names[kParameters - 1].c_str());
  field(0, 16, "p1");
  const std::string console = Generate(Icode(0, 1, "wide", {7, 0x1234}) + Icode(1, 2, "wide", {7}));
  // p2999 defaults to 0x30 + 2999 % 16 = 0x37; p1 to 0x31 on the second line.
  EXPECT_EQ(Ucode(), Word(0x5A371234) + Word(0x5A370031));
  EXPECT_EQ(nErrorCount, 0) << console;
}

TEST_F(CodeGenTest, OperandsOfACommandWithoutParametersAreIgnored) {
  Command("nop", 0x01, {}, {{8, "opcode", 0}});
  const std::string console = Generate(Icode(0, 1, "nop", {5, 6}) + Icode(1, 2, "nop", {0}));
  EXPECT_EQ(Ucode(), Word(0x01000000) + Word(0x01000000));
  EXPECT_EQ(nErrorCount, 0) << console;
}

TEST_F(CodeGenTest, SecondInstructionAtOneAddressIsReportedAndAppended) {
  Command("set", 0, {"v"}, {{32, "v", 0}});
  const std::string console = Generate(Icode(1, 10, "set", {0xA}) + Icode(1, 11, "set", {0xB}) +
                                       Icode(2, 12, "set", {0xC}) + Icode(5, 13, "set", {0xD}));
  // Address 2 lies below the next record (3) as well; 5 is above it again.
  EXPECT_EQ(Ucode(), Filler('\0') + Word(0xA) + Word(0xB) + Word(0xC) + Filler('\0') + Word(0xD));
  const std::vector<std::string> errors = ErrorLines(console);
  ASSERT_EQ(errors.size(), 2u);
  for (const std::string& line : errors)
    EXPECT_NE(line.find("Col  0 The size of file exceeds the maximum size "), std::string::npos)
        << line;
}

TEST_F(CodeGenTest, NegativeAddressIsReportedAndWrittenAsTheNextRecord) {
  Command("set", 0, {"v"}, {{32, "v", 0}});
  const std::string console = Generate(" -00000001  0x00000003 set  0x00000007 \r\n");
  EXPECT_EQ(Ucode(), Word(7));
  EXPECT_EQ(nErrorCount, 1);
}

TEST_F(CodeGenTest, UnknownCommandWritesNoRecordAndTheNextInstructionFillsItsPlace) {
  Command("nop", 0x01, {}, {{8, "opcode", 0}});
  const std::string console = Generate(Icode(0, 1, "nop") + Icode(1, 2, "bogus", {3}) +
                                       Icode(2, 3, "nop") + Icode(3, 4, "bogus"));
  EXPECT_EQ(Ucode(), Word(0x01000000) + Filler('\0') + Word(0x01000000));
  EXPECT_EQ(ErrorLines(console),
            (std::vector<std::string>{ErrorWith(2, "Unrecognizable command", "bogus"),
                                      ErrorWith(4, "Unrecognizable command", "bogus")}));
}

TEST_F(CodeGenTest, MalformedLinesReportErrorsNineAndThirtyOne) {
  Command("nop", 0x01, {}, {{8, "opcode", 0}});
  // A line without its command, a line without its source line number, and
  // a line that does not begin with a number.
  const std::string console = Generate(
      " 00000000  0x00000002  0x00000005 \r\n"
      " 00000000 nop \r\n"
      "nop\r\n" +
      Icode(0, 8, "nop"));
  EXPECT_EQ(Ucode(), Word(0x01000000));
  const std::vector<std::string> errors = ErrorLines(console);
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_NE(errors[0].find("Line    2 Col"), std::string::npos);
  EXPECT_NE(errors[0].find("Missing command"), std::string::npos);
  EXPECT_NE(errors[1].find("Incorrect  iCode file"), std::string::npos);  // nop for the line number
  EXPECT_NE(errors[2].find("Missing command"), std::string::npos);        // then the line end
  EXPECT_NE(errors[3].find("Incorrect  iCode file"), std::string::npos);  // the word nop
}

// A line without its command is skipped from the token that the check
// stopped at: when that is already the line end, the next line is
// assembled as it stands.
TEST_F(CodeGenTest, LineWithoutItsCommandLeavesTheNextLineWhole) {
  struct Case {
    const char* what;
    std::string line;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"only an address",
       " 00000000 \r\n",
       {ErrorAt(1, 0, "Incorrect  iCode file"), ErrorAt(2, 0, "Missing command")}},
      {"an address and a source line",
       " 00000000  0x00000003 \r\n",
       {ErrorAt(3, 10, "Missing command")}},
  };
  Command("op", 0x01, {"a"}, {{8, "a", 0}, {24, "opcode", 0}});
  for (const Case& c : cases) {
    const std::string console = Generate(c.line + Icode(0, 4, "op", {1}) + Icode(1, 5, "op", {2}));
    EXPECT_EQ(Ucode(), Word(0x01000001) + Word(0x02000001)) << c.what;
    EXPECT_EQ(ErrorLines(console), c.errors) << c.what;
  }
}

TEST_F(CodeGenTest, OperandTokensOfAnotherKindAreReportedAndPassedOver) {
  Constant("u", 0x70);
  Constant("v", 0x60);
  Constant("w", 0x50);
  Command("set", 0, {"u", "v", "w"}, {{8, "u", 0}, {8, "v", 0}, {16, "w", 0}});
  // A word among the operands; a ',' followed by another ',', which leaves v
  // without an operand (its default) and the count of operands one short.
  const std::string console = Generate(
      " 00000000  0x00000006 set stray 0x00000003 \r\n"
      " 00000001  0x00000007 set  0x00000001 ,, 0x00000009 \r\n");
  EXPECT_EQ(Ucode(), Word(0x03600050) + Word(0x01600009));
  const std::vector<std::string> errors = ErrorLines(console);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], ErrorWith(6, "Unrecognizable label or constant", "stray"));
  for (int i : {1, 2}) {
    EXPECT_NE(errors[i].find("Line    7 Col"), std::string::npos) << errors[i];
    EXPECT_NE(errors[i].find("Missing parameter"), std::string::npos) << errors[i];
  }
}

TEST_F(CodeGenTest, OperandsOutOfTheScannersRangeReachNoParameter) {
  Constant("v", 0x44);
  Constant("w", 0x55);
  Command("set", 0, {"v", "w"}, {{16, "v", 0}, {16, "w", 0}});
  const std::string console = Generate(
      " 00000000  0x00000001 set  0x10000000 \r\n"
      " 00000001  0x00000002 set  0x00000001 , 0x7fffffff \r\n");
  // The first: error 30, then both parameters take their defaults; the
  // second: error 27 after the ',', w takes its default, and the operand
  // count stays one short.
  EXPECT_EQ(Ucode(), Word(0x00440055) + Word(0x00010055));
  std::vector<std::string> messages;
  for (const std::string& line : ErrorLines(console))
    messages.push_back(line.substr(line.find("Line")));
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_NE(messages[0].find("Integer literal out of range"), std::string::npos);
  EXPECT_EQ(messages[1], "Line    1  Unrecognizable label or constant  '0x10000000'");
  EXPECT_NE(messages[2].find("Integer literal out of range"), std::string::npos);
  EXPECT_NE(messages[3].find("Missing parameter"), std::string::npos);
  EXPECT_NE(messages[4].find("Missing parameter"), std::string::npos);
}

TEST_F(CodeGenTest, ColumnIsSetBackAfterTheNumberBehindAComma) {
  Command("op", 0, {"a", "b", "c"}, {{8, "a", 0}, {8, "b", 0}, {8, "c", 0}});
  // ',' at index 37: the column is 38 right after it; the blank behind the
  // second number moves it to 39, and the missing default of c shows 39 - 12.
  const std::string console = Generate(Icode(0, 3, "op", {1, 2}));
  EXPECT_EQ(ErrorLines(console), (std::vector<std::string>{ErrorAt(3, 27, "Missing parameter")}));
}

TEST_F(CodeGenTest, EndOfFileInsideALineEndsThePass) {
  Command("set", 0, {"v"}, {{32, "v", 0}});
  Command("nop", 0x01, {}, {{8, "opcode", 0}});
  // The parser closes a line cut by the end of the list file with the field
  // of the end-of-file character 127 and no line end.
  Generate(" 00000000  0x00000001 set  0x00000004  0x0000007f ");
  EXPECT_EQ(Ucode(), Word(4));
  Generate(" 00000000  0x00000001 nop  0x0000007f ");
  EXPECT_EQ(Ucode(), Word(0x01000000));
  Generate(" 00000000  0x00000001 bogus  0x0000007f ");
  EXPECT_EQ(Ucode(), "");
}

TEST_F(CodeGenTest, SourceLineOfTheLastInstructionPlusOneIsLeftInTheLineNumber) {
  Command("nop", 0x01, {}, {{8, "opcode", 0}});
  Generate(Icode(0, 12, "nop"));
  EXPECT_EQ(nLineNumber, 13);
}

TEST_F(CodeGenTest, UcodeFileNameIsNotCutAtADot) {
  WriteFile(chIcodeFileName, "");
  testing::internal::CaptureStdout();
  {
    CCodeGen codeGen(dir.path("a.b").c_str(), ".rom");
    EXPECT_EQ(std::string(codeGen.UcodeFileName()), dir.path("a.b.rom"));
    codeGen.Generate(&constants, &commands, true);
  }
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::ifstream(dir.path("a.b.rom")).good());
}

// 0x10000 filler records in front of the word.
TEST_F(CodeGenTest, InstructionAt0x10000GivesAFileOf2228258Bytes) {
  Command("op", 0x07, {"v"}, {{8, "opcode", 0}, {24, "v", 0}});
  Generate(Icode(0x10000, 3, "op", {5}));
  const std::string ucode = Ucode();
  ASSERT_EQ(ucode.size(), 2228258u);
  std::string fillers;
  for (int record = 0; record < 0x10000; ++record) fillers += Filler('\0');
  EXPECT_TRUE(ucode.compare(0, fillers.size(), fillers) == 0);
  EXPECT_EQ(ucode.substr(fillers.size()), Word(0x07000005));
}

TEST_F(CodeGenTest, FieldMaskCoversTheLowBits) {
  EXPECT_EQ(CCodeGen::FieldMask(-3), 0u);
  EXPECT_EQ(CCodeGen::FieldMask(0), 0u);
  EXPECT_EQ(CCodeGen::FieldMask(1), 1u);
  EXPECT_EQ(CCodeGen::FieldMask(31), 0x7FFFFFFFu);
  EXPECT_EQ(CCodeGen::FieldMask(32), 0xFFFFFFFFu);
  EXPECT_EQ(CCodeGen::FieldMask(40), 0xFFFFFFFFu);
}

using CodeGenDeathTest = CodeGenTest;

TEST_F(CodeGenDeathTest, FatalErrorsOfThePass) {
  WriteFile(chIcodeFileName, "");
  const std::string prog = dir.path("prog");
  EXPECT_EXIT(
      {
        CCodeGen codeGen(prog.c_str(), ".rom");
        codeGen.Generate(nullptr, &commands, true);
      },
      ::testing::ExitedWithCode(ExitStatusOf(fatalConstantTable)),
      FatalPattern(fatalConstantTable));
  EXPECT_EXIT(
      {
        CCodeGen codeGen(prog.c_str(), ".rom");
        codeGen.Generate(&constants, nullptr, true);
      },
      ::testing::ExitedWithCode(ExitStatusOf(fatalCommandTable)), FatalPattern(fatalCommandTable));
  std::remove(chIcodeFileName);
  EXPECT_EXIT(
      {
        CCodeGen codeGen(prog.c_str(), ".rom");
        codeGen.Generate(&constants, &commands, true);
      },
      ::testing::ExitedWithCode(ExitStatusOf(fatalOpenSourceFile)), "can not find file");
}

TEST_F(CodeGenDeathTest, UcodeFileThatCannotBeCreatedIsFatal) {
  const std::string longName = dir.path(std::string(252, 'n'));  // with .rom over 255
  EXPECT_EXIT(CCodeGen(longName.c_str(), ".rom"),
              ::testing::ExitedWithCode(ExitStatusOf(fatalCreateIcodeFile)),
              FatalPattern(fatalCreateIcodeFile));
  const std::string inMissingFolder = dir.path("missing/prog");
  EXPECT_EXIT(CCodeGen(inMissingFolder.c_str(), ".rom"),
              ::testing::ExitedWithCode(ExitStatusOf(fatalCreateIcodeFile)),
              FatalPattern(fatalCreateIcodeFile));
}

// Under a file-size limit the first failed write ends the pass: it does not
// go on through the 0x0FFFFFFF filler records in front of the instruction.
// A pass that went on would reach the line's command and report it as
// unknown; the time limit of the test (tests/CMakeLists.txt) bounds the
// long run.
TEST_F(CodeGenDeathTest, FailedWriteEndsThePassAtOnce) {
  WriteFile(chIcodeFileName, Icode(0x0FFFFFFF, 1, "unknown"));
  const std::string prog = dir.path("prog");
  const std::string console = dir.path("console.txt");
  EXPECT_EXIT(
      {
        if (std::freopen(console.c_str(), "w", stdout) == nullptr) std::abort();
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = 1 << 20;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::abort();
        CCodeGen codeGen(prog.c_str(), ".rom");
        codeGen.Generate(&constants, &commands, true);
      },
      ::testing::ExitedWithCode(ExitStatusOf(fatalCreateIcodeFile)),
      FatalPattern(fatalCreateIcodeFile));
  EXPECT_EQ(ReadBytes(console), "Decoding  prog.meta , generating the ucode file.......\n");
}

TEST_F(CodeGenDeathTest, UcodeFileNeverOverwritesAnInputOfTheRun) {
  const std::string prog = dir.path("prog");
  std::snprintf(chSourceFileName, sizeof chSourceFileName, "%s.meta", prog.c_str());
  std::snprintf(chListFileName, sizeof chListFileName, "%s.list", prog.c_str());
  for (const char* extension : {".meta", ".list", ".icode"}) WriteFile(prog + extension, "kept\n");
  // The files as a run holds them when the code generator starts: the source
  // read, the list and intermediate code files written and read back.
  runFiles.Clear();
  ASSERT_TRUE(CheckInputFile(platform::IdentityOfName(chSourceFileName), chSourceFileName));
  RecordReadBack(platform::IdentityOfName(chListFileName), chListFileName);
  RecordReadBack(platform::IdentityOfName(chIcodeFileName), chIcodeFileName);
  // The fatal line alone: no line naming the pair before it.
  const std::string fatalAlone = "^" + FatalPattern(fatalCreateIcodeFile) + "$";
  for (const char* extension : {".meta", ".list", ".icode"}) {
    EXPECT_EXIT(CCodeGen(prog.c_str(), extension),
                ::testing::ExitedWithCode(ExitStatusOf(fatalCreateIcodeFile)), fatalAlone)
        << extension;
    EXPECT_EQ(ReadBytes(prog + extension), "kept\n") << extension;
  }
  // The same file under another name.
  const std::string viaDot = dir.path("./prog");
  EXPECT_EXIT(CCodeGen(viaDot.c_str(), ".meta"),
              ::testing::ExitedWithCode(ExitStatusOf(fatalCreateIcodeFile)), fatalAlone);
}

}  // namespace
