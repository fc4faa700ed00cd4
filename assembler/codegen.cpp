#include "codegen.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "constant_value.h"
#include "diagnostics.h"
#include "final_outputs.h"
#include "number_text.h"
#include "parser.h"
#include "preprocessor.h"
#include "run_files.h"
#include "run_settings.h"
#include "same_file.h"
#include "token_routines.h"

namespace {

constexpr int kRecordCharacters = 32;

}  // namespace

CCodeGen::CCodeGen(const char* name, const char* extension) {
  const size_t nameLength = std::strlen(name);
  const size_t extensionLength = std::strlen(extension);
  if (nameLength + extensionLength >= sizeof chUcodeFileName) FatalError(fatalCreateIcodeFile);
  std::memcpy(chUcodeFileName, name, nameLength);
  std::memcpy(chUcodeFileName + nameLength, extension, extensionLength + 1);
  // An extension such as .meta would make the ucode file overwrite an input.
  // The output guard refuses that too, but it first names the pair on the
  // error stream; this refusal ends the run with the fatal line alone.
  for (const char* input : {chSourceFileName, chListFileName, chIcodeFileName})
    if (SameFile(chUcodeFileName, input)) FatalError(fatalCreateIcodeFile);
  // Creating the ucode file empties what it leads to: a final output there
  // (a source named romcode, a link to program.lis) would be lost before the
  // final step. A name of its own is its refusal; another is named first.
  if (const char* output = FinalOutputTakenBy(chUcodeFileName)) {
    if (std::strcmp(chUcodeFileName, output) != 0) ReportSameFile(chUcodeFileName, output);
    FatalError(fatalCreateBinFile);
  }
  if (!CreateOutputFile(ucode, chUcodeFileName, OutputUse::kReadBack))
    FatalError(fatalCreateIcodeFile);
}

CCodeGen::~CCodeGen() {
  delete scanner;
  if (ucode.IsOpen()) ucode.Close();
}

void CCodeGen::Generate(NameTable* constantTable, NameTable* commandTable, bool fill) {
  GenerateUcode(constantTable, commandTable, fill);
  // A ucode file that did not completely reach the disk is no success.
  if (!ucode.Close()) FatalError(fatalCreateIcodeFile);
}

uint32_t CCodeGen::FieldMask(int n) {
  if (n <= 0) return 0;
  if (n >= 32) return 0xFFFFFFFFu;
  return (1u << n) - 1;
}

void CCodeGen::GenerateUcode(NameTable* constantTable, NameTable* commandTable, bool fill) {
  address = 0;
  CSourceBuffer* input = new CSourceBuffer(chIcodeFileName, InputKind::kIcodeFile);
  scanner = new (std::nothrow) CTextScanner(input);
  if (scanner == nullptr) {
    delete input;
    FatalError(fatalSystemError);
  }

  pCurrentFileName = chSourceFileName;
  // A long source name is cut with the line, as every listBuffer line is.
  const int length =
      std::snprintf(listBuffer.chLine, sizeof listBuffer.chLine,
                    "Decoding  %s , generating the ucode file.......", chSourceFileName);
  if (length >= 0) listBuffer.WriteLine();

  if (constantTable == nullptr) FatalError(fatalConstantTable);
  if (commandTable == nullptr) FatalError(fatalCommandTable);
  constants = constantTable;
  commands = commandTable;
  bFill = fill;

  do {
    NextToken();
    SkipEndOfLines();
    if (kind == tkNumber) {
      const int32_t lineAddress = token->value;
      if (lineAddress > address) {
        WriteFillerLine(static_cast<uint32_t>(lineAddress - address));
        address = lineAddress;
      }
      if (lineAddress < address) SyntaxError(errFileSizeExceeded, nullptr);
      if (ExpectNext(tkNumber, errIncorrectIcodeFile)) nLineNumber = token->value;
      NextToken();
      if (kind == tkWord) {
        NameNode* command = commands->Lookup(token->chText);
        if (command != nullptr && command->item.kind == DataItem::kCommand) {
          AssembleCommand(command);
          ++address;
        } else {
          SyntaxError(errUnrecognizableCommand, token->chText);
          SkipToEndOfLine();
        }
      } else {
        SyntaxError(errMissingCommand, nullptr);
        SkipToEndOfLine();
      }
    } else if (kind != tkEndOfFile) {
      SyntaxError(errIncorrectIcodeFile, nullptr);
    }
  } while (kind != tkEndOfFile);
}

// The fields of the command's list in declaration order, each resolved as
// the word's assembly asks: a number, "opcode", a parameter of the command,
// or a constant; a name that is none of them is reported at every use.
const CommandPlan& CCodeGen::PlanOf(const NameNode* command) {
  auto found = plans.find(command);
  if (found != plans.end()) return found->second;
  CommandPlan& plan = plans[command];
  const DataItem::CommandData& format = command->item.command;
  if (format.parameters != nullptr) {
    for (DataElement* element = format.parameters->head; element != nullptr;
         element = element->next) {
      if (element->item.kind != DataItem::kParameter) continue;
      CommandPlan::Parameter parameter{element, false, 0};
      parameter.hasDefault = ConstantValue(*constants, element->item.parameter.chName,
                                           UnsetConstant::kMissing, parameter.defaultValue);
      plan.parameters.push_back(parameter);
    }
  }
  if (format.fields == nullptr) return plan;
  for (const DataElement* element = format.fields->head; element != nullptr;
       element = element->next) {
    if (element->item.kind != DataItem::kField) continue;
    const DataItem::FieldData& field = element->item.field;
    // shift + width is the bit just above the field.
    const long long top = static_cast<long long>(field.shift) + field.width;
    const uint32_t mask = FieldMask(top < 0 ? 0 : top > 32 ? 32 : static_cast<int>(top));
    const unsigned shift = static_cast<unsigned>(field.shift) & 31u;

    if (field.valueKind == DataItem::kNumber) {
      plan.fixed += (static_cast<uint32_t>(field.value) << shift) & mask;
      continue;
    }
    if (field.valueKind != DataItem::kName) continue;

    if (std::strcmp(field.chName, "opcode") == 0) {
      // The opcode is not masked: a narrow field passes its excess bits on.
      plan.fixed += static_cast<uint32_t>(format.opcode) << shift;
      continue;
    }
    const DataElement* parameter = format.parameterCount > 0 && format.parameters != nullptr
                                       ? format.parameters->Find(field.chName)
                                       : nullptr;
    if (parameter != nullptr && parameter->item.kind == DataItem::kParameter) {
      plan.parameterFields.push_back({&parameter->item.parameter.value, shift, mask});
      continue;
    }
    int32_t value = 0;
    if (ConstantValue(*constants, field.chName, UnsetConstant::kZero, value))
      plan.fixed += (static_cast<uint32_t>(value) << shift) & mask;
    else
      plan.unknownFields.push_back(field.chName);
  }
  return plan;
}

void CCodeGen::AssembleCommand(NameNode* command) {
  const CommandPlan& plan = PlanOf(command);
  if (command->item.command.parameterCount > 0)
    ReadOperands(command, plan);
  else
    SkipToEndOfLine();  // operands of a command without parameters are ignored

  word = plan.fixed;
  for (const CommandPlan::ParameterField& field : plan.parameterFields)
    word += (static_cast<uint32_t>(*field.value) << field.shift) & field.mask;
  for (const char* name : plan.unknownFields) SyntaxError(errUnrecognizableInput, name);
  WriteWordLine(word);
}

void CCodeGen::ReadOperands(NameNode* command, const CommandPlan& plan) {
  const int parameterCount = command->item.command.parameterCount;
  size_t next = 0;  // the parameters are taken in list order
  auto nextParameter = [&plan, &next]() -> const CommandPlan::Parameter* {
    return next < plan.parameters.size() ? &plan.parameters[next++] : nullptr;
  };

  int count = 0;
  for (;;) {
    NextToken();
    if (kind == tkNumber) {
      const CommandPlan::Parameter* parameter = nextParameter();
      if (parameter == nullptr) continue;  // beyond the last parameter
      parameter->element->item.parameter.value = token->value;
      ++count;
    } else if (kind == tkComma) {
      const int columnAfterComma = nColumn;
      const CommandPlan::Parameter* parameter = nextParameter();
      if (parameter == nullptr) continue;
      NextToken();
      if (kind == tkEndOfLine) {
        DefaultParameter(*parameter);
        ++count;
      } else if (kind == tkNumber) {
        parameter->element->item.parameter.value = token->value;
        ++count;
        nColumn = columnAfterComma;
      } else {
        SyntaxError(errMissingParameter, nullptr);
        // Reported once; the parameter takes its default or 0, never the
        // value of an earlier instruction.
        parameter->element->item.parameter.value =
            parameter->hasDefault ? parameter->defaultValue : 0;
      }
    } else if (kind == tkEndOfLine || kind == tkEndOfFile) {
      break;
    } else {
      SyntaxError(errUnrecognizableLabelOrConstant, token->chText);
    }
  }

  // Every parameter still without an operand is defaulted.
  if (count < parameterCount) {
    const CommandPlan::Parameter* parameter = nextParameter();
    if (parameter == nullptr) SyntaxError(errMissingParameter, nullptr);
    for (; parameter != nullptr; parameter = nextParameter()) DefaultParameter(*parameter);
  }
}

void CCodeGen::DefaultParameter(const CommandPlan::Parameter& parameter) {
  if (!parameter.hasDefault) SyntaxError(errMissingParameter, nullptr);
  parameter.element->item.parameter.value = parameter.hasDefault ? parameter.defaultValue : 0;
}

// Four binary digits at a time, from a table of the sixteen nibbles made of
// the digit table's characters.
void CCodeGen::ToBinary(uint32_t value) {
  struct Nibbles {
    char digits[16][4];
    constexpr Nibbles() : digits() {
      for (int n = 0; n < 16; ++n)
        for (int bit = 0; bit < 4; ++bit)
          digits[n][bit] = platform::kDigitCharacters[(n >> (3 - bit)) & 1];
    }
  };
  static constexpr Nibbles kNibbles;
  for (int i = 0; i < 8; ++i)
    std::memcpy(chLine + 4 * i, kNibbles.digits[(value >> (28 - 4 * i)) & 0xFu], 4);
  chLine[kRecordCharacters] = '\n';
}

void CCodeGen::WriteWordLine(uint32_t value) {
  ToBinary(value);
  WriteRecord();
}

// count filler records at once. Once a write has failed (a full disk, a file
// size limit) the ucode file can no longer be completed: the run ends at
// once rather than go on through what may be millions of filler records.
void CCodeGen::WriteFillerLine(uint32_t count) {
  char record[kRecordCharacters + 2];
  std::memset(record, bFill ? chFiller : '0', kRecordCharacters);
  platform::TextOutput::PutLineEnd(record + kRecordCharacters);
  if (!ucode.WriteRepeated(record, sizeof record, count)) FatalError(fatalCreateIcodeFile);
}

// A word record, the run ending at the first write that fails.
void CCodeGen::WriteRecord() {
  char* out = ucode.Space(kRecordCharacters + 2);
  std::memcpy(out, chLine, kRecordCharacters);
  ucode.Commit(platform::TextOutput::PutLineEnd(out + kRecordCharacters));
  if (!ucode.Good()) FatalError(fatalCreateIcodeFile);
}

void CCodeGen::NextToken() { token_routines::NextToken(scanner, token, kind); }

bool CCodeGen::ExpectNext(int expectedKind, ErrorNumber errorNumber) {
  return token_routines::ExpectNext(scanner, token, kind, expectedKind, errorNumber);
}

void CCodeGen::SkipEndOfLines() { token_routines::SkipEndOfLines(scanner, token, kind); }

void CCodeGen::SkipToEndOfLine() { token_routines::SkipToEndOfLine(scanner, token, kind); }
