// The parser. Its first pass reads the list file and the format files that
// the source includes: the format files define the instruction set (the
// Constant table and the command table) and the label lines bind labels to
// addresses (the Goto table). Its second pass evaluates the operands of every
// instruction line and writes the intermediate code file.
#pragma once

#include <cstdint>

#include "diagnostics.h"
#include "name_table.h"
#include "scanner.h"
#include "text_output.h"

class CPreProcessor;

// Name of the intermediate code file: the list file's name up to its first
// '.', followed by ".icode". Also read by the code generator.
extern char chIcodeFileName[256];

class CParse {
 public:
  // Creates the intermediate code file and the three tables, then runs the
  // first pass over the list file that the preprocessor wrote.
  explicit CParse(CPreProcessor* preprocessor);
  virtual ~CParse();
  CParse(const CParse&) = delete;
  CParse& operator=(const CParse&) = delete;

  // The second pass: the list file's instruction lines become the
  // intermediate code file, which is closed at the end.
  void GenerateIntermediateFile();

  // Owned. The code generator borrows constants and commands.
  NameTable* constants = nullptr;
  NameTable* labels = nullptr;
  NameTable* commands = nullptr;

  // The most tokens that one operand may hold.
  static constexpr int kOperandSlots = 20;

 private:
  // Creates the intermediate code file and the three empty tables.
  CParse();

  // First pass.
  void BuildGotoTable(CPreProcessor* preprocessor);
  void ReadLabels();
  void BindLabels(char (*run)[256], int count);
  bool IsWrittenInstructionLine() const;

  // Format files.
  void ReadFormatFile(const char* fileName, CPreProcessor* preprocessor);
  void BuildConstantTable(CPreProcessor* preprocessor);
  DataItem* EnterConstant(const char* name);
  DataItem* EnterNextConstant();
  void PlainConstantNumberFirst();
  void PlainConstantNameFirst();
  void DefaultConstant();
  void SkipConditionalPart(bool stopAtElse);
  void BuildCommandTable();
  void ReadCommandFormat();
  void ReadParameters(DataItem& command);
  void ReadFields(DataItem& command);

  // Second pass.
  void WriteInstructionLine();
  void EvaluateOperand(const int* kinds, const CToken* tokens, int count);
  bool OperandTokenValue(const CToken& operand, int32_t& v);
  void WriteChar(char c);
  void WriteDecimal(int32_t number);
  void WriteWord(const char* text, int length);
  void WriteHex(uint32_t number);

  // Token routines, on the scanner given.
  CTextScanner* OpenScanner(const char* fileName, InputKind kind);
  void NextToken(CTextScanner* scanner);
  bool ExpectCurrent(int expectedKind, ErrorNumber errorNumber, CTextScanner* scanner);
  bool ExpectNext(int expectedKind, ErrorNumber errorNumber, CTextScanner* scanner);
  void SkipEndOfLines(CTextScanner* scanner);
  void SkipToEndOfLine(CTextScanner* scanner);

  void PrintProgress(const char* format, const char* name);

  platform::TextOutput icode;
  char chBuffer[257];  // one formatted field of an intermediate code line
  CTextScanner* listScanner = nullptr;
  CTextScanner* formatScanner = nullptr;
  CToken* token = nullptr;  // the current token; belongs to its scanner
  int kind = tkNone;
  // The slots of the operand being read in the second pass: kinds and
  // copies of its tokens.
  int operandKinds[kOperandSlots] = {};
  CToken operandTokens[kOperandSlots];
  CToken operandBeyond;  // the first token past the slots of an overlong operand
  // The list file is the one the preprocessor wrote in this run.
  bool listFromPreprocessor = false;
};
