// Code generator: the intermediate code file becomes the ucode file, one
// record of 32 binary digits per address from 0 up to the last instruction.
// Each word is assembled from its command's format in the command table:
// the opcode, the parameters (from the operands or their defaults) and the
// numbers and constants of the bit fields. Addresses without an instruction
// get filler records.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "diagnostics.h"
#include "name_table.h"
#include "scanner.h"
#include "text_output.h"

// What the format of one command comes to, worked out at its first use: the
// tables do not change while the pass runs, only the parameters' values.
struct CommandPlan {
  struct Parameter {
    DataElement* element;
    bool hasDefault;  // a constant of its name gives it a default
    int32_t defaultValue;
  };
  struct ParameterField {
    const int32_t* value;  // the value of the parameter the field names
    unsigned shift;
    uint32_t mask;
  };
  std::vector<Parameter> parameters;  // in list order
  uint32_t fixed = 0;                 // the sum of the number, opcode and constant fields
  std::vector<ParameterField> parameterFields;
  std::vector<const char*> unknownFields;  // names reported at every use, in field order
};

class CCodeGen {
 public:
  // Creates the ucode file, named name followed by extension; fatal -6 when
  // it cannot be created: a name of more than 255 characters, or the name
  // of the source, list or intermediate code file, included; fatal -13 when
  // it leads to a final output (after "<name> is the same file as <output>"
  // where the two names differ).
  CCodeGen(const char* name, const char* extension);
  virtual ~CCodeGen();
  CCodeGen(const CCodeGen&) = delete;
  CCodeGen& operator=(const CCodeGen&) = delete;

  // Runs the pass over the intermediate code file and closes the ucode file.
  // bFill false writes filler records as '0' digits instead of chFiller.
  void Generate(NameTable* constants, NameTable* commands, bool bFill);

  const char* UcodeFileName() const { return chUcodeFileName; }

  // Mask of the low n bits: 0 for n <= 0, all ones for n >= 32.
  static uint32_t FieldMask(int n);

 private:
  void GenerateUcode(NameTable* constants, NameTable* commands, bool bFill);
  void AssembleCommand(NameNode* command);
  const CommandPlan& PlanOf(const NameNode* command);
  void ReadOperands(NameNode* command, const CommandPlan& plan);
  static void DefaultParameter(const CommandPlan::Parameter& parameter);
  void ToBinary(uint32_t value);
  void WriteWordLine(uint32_t value);
  void WriteFillerLine(uint32_t count);
  void WriteRecord();
  void NextToken();
  bool ExpectNext(int expectedKind, ErrorNumber errorNumber);
  void SkipEndOfLines();
  void SkipToEndOfLine();

  platform::TextOutput ucode;
  char chLine[33];  // 32 characters and the line feed of one record
  uint32_t word = 0;
  CTextScanner* scanner = nullptr;
  CToken* token = nullptr;
  int kind = tkNone;
  NameTable* constants = nullptr;
  NameTable* commands = nullptr;
  int32_t address = 0;  // number of the next record: the records written so far
  bool bFill = true;
  char chUcodeFileName[256];
  std::unordered_map<const NameNode*, CommandPlan> plans;
};
