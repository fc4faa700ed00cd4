#include "codegen.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "diagnostics.h"
#include "parser.h"
#include "preprocessor.h"
#include "run_settings.h"
#include "same_file.h"

namespace {

constexpr int kRecordCharacters = 32;

}  // namespace

CCodeGen::CCodeGen(const char* name, const char* extension) {
  const size_t nameLength = std::strlen(name);
  const size_t extensionLength = std::strlen(extension);
  if (nameLength + extensionLength >= sizeof chUcodeFileName) FatalError(-6);
  std::memcpy(chUcodeFileName, name, nameLength);
  std::memcpy(chUcodeFileName + nameLength, extension, extensionLength + 1);
  // An extension such as .meta would make the ucode file overwrite an input.
  for (const char* input : {chSourceFileName, chListFileName, chIcodeFileName})
    if (SameFile(chUcodeFileName, input)) FatalError(-6);
  if (!ucode.Create(chUcodeFileName)) FatalError(-6);
}

CCodeGen::~CCodeGen() {
  delete scanner;
  if (ucode.is_open()) ucode.Close();
}

void CCodeGen::Generate(NameTable* constantTable, NameTable* commandTable, bool fill) {
  GenerateUcode(constantTable, commandTable, fill);
  // A ucode file that did not completely reach the disk is no success.
  if (!ucode.Close()) FatalError(-6);
}

uint32_t CCodeGen::FieldMask(int n) {
  if (n <= 0) return 0;
  if (n >= 32) return 0xFFFFFFFFu;
  return (1u << n) - 1;
}

void CCodeGen::GenerateUcode(NameTable* constantTable, NameTable* commandTable, bool fill) {
  address = 0;
  CSourceBuffer* input = new CSourceBuffer(chIcodeFileName);
  scanner = new (std::nothrow) CTextScanner(input);
  if (scanner == nullptr) {
    delete input;
    FatalError(-7);
  }

  pCurrentFileName = chSourceFileName;
  // A long source name is cut with the line, as every listBuffer line is.
  const int length =
      std::snprintf(listBuffer.chLine, sizeof listBuffer.chLine,
                    "Decoding  %s , generating the ucode file.......", chSourceFileName);
  if (length >= 0) listBuffer.WriteLine();

  if (constantTable == nullptr) FatalError(-8);
  if (commandTable == nullptr) FatalError(-9);
  constants = constantTable;
  commands = commandTable;
  bFill = fill;

  do {
    NextToken();
    SkipEndOfLines();
    if (kind == tkNumber) {
      const int32_t lineAddress = token->value;
      if (lineAddress > address) {
        WriteFillerLines(static_cast<uint32_t>(lineAddress - address));
        address = lineAddress;
      }
      if (lineAddress < address) SyntaxError(34, nullptr);
      if (ExpectNext(tkNumber, 31)) nLineNumber = token->value;
      NextToken();
      if (kind == tkWord) {
        NameNode* command = commands->Lookup(token->chText);
        if (command != nullptr && command->item.kind == DataItem::kCommand) {
          AssembleCommand(command);
          ++address;
        } else {
          SyntaxError(26, token->chText);
          SkipToEndOfLine();
        }
      } else {
        SyntaxError(9, nullptr);
        SkipToEndOfLine();
      }
    } else if (kind != tkEndOfFile) {
      SyntaxError(31, nullptr);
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
    for (DataElement* element = format.parameters->head; element != nullptr; element = element->next) {
      if (element->item.kind != DataItem::kParameter) continue;
      CommandPlan::Parameter parameter{element, false, 0};
      parameter.hasDefault = FindDefault(element->item.parameter.chName, parameter.defaultValue);
      plan.parameters.push_back(parameter);
    }
  }
  if (format.fields == nullptr) return plan;
  for (const DataElement* element = format.fields->head; element != nullptr; element = element->next) {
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
    if (FieldConstant(field.chName, value))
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
  for (const char* name : plan.unknownFields) SyntaxError(1, name);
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
        SyntaxError(27, nullptr);
        // Reported once; the parameter takes its default or 0, never the
        // value of an earlier instruction.
        parameter->element->item.parameter.value = parameter->hasDefault ? parameter->defaultValue : 0;
      }
    } else if (kind == tkEndOfLine || kind == tkEndOfFile) {
      break;
    } else {
      SyntaxError(30, token->chText);
    }
  }

  // Every parameter still without an operand is defaulted.
  if (count < parameterCount) {
    const CommandPlan::Parameter* parameter = nextParameter();
    if (parameter == nullptr) SyntaxError(27, nullptr);
    for (; parameter != nullptr; parameter = nextParameter()) DefaultParameter(*parameter);
  }
}

void CCodeGen::DefaultParameter(const CommandPlan::Parameter& parameter) {
  if (!parameter.hasDefault) SyntaxError(27, nullptr);
  parameter.element->item.parameter.value = parameter.hasDefault ? parameter.defaultValue : 0;
}

// The default of a parameter: a constant of its name holding a number, or
// naming (one level deep) a constant that is no alias itself.
bool CCodeGen::FindDefault(const char* name, int32_t& value) const {
  const NameNode* constant = constants->Lookup(name);
  if (constant == nullptr || constant->item.kind != DataItem::kValue) return false;
  if (constant->item.constant.valueKind == DataItem::kNumber) {
    value = constant->item.constant.value;
    return true;
  }
  if (constant->item.constant.valueKind != DataItem::kName) return false;
  const NameNode* target = constants->Lookup(constant->item.constant.chAlias);
  if (target == nullptr || target->item.kind != DataItem::kValue ||
      target->item.constant.valueKind == DataItem::kName)
    return false;
  value = target->item.constant.value;
  return true;
}

// The value of a constant that a field names; an alias stands for the
// constant it names, one level deep.
bool CCodeGen::FieldConstant(const char* name, int32_t& value) const {
  const NameNode* constant = constants->Lookup(name);
  if (constant == nullptr || constant->item.kind != DataItem::kValue) return false;
  if (constant->item.constant.valueKind == DataItem::kName) {
    constant = constants->Lookup(constant->item.constant.chAlias);
    if (constant == nullptr || constant->item.kind != DataItem::kValue ||
        constant->item.constant.valueKind == DataItem::kName)
      return false;
  }
  value = constant->item.constant.value;
  return true;
}

// Four binary digits at a time, from a table of the sixteen nibbles.
void CCodeGen::ToBinary(uint32_t value) {
  static constexpr char kNibbles[16][4] = {
      {'0', '0', '0', '0'}, {'0', '0', '0', '1'}, {'0', '0', '1', '0'}, {'0', '0', '1', '1'},
      {'0', '1', '0', '0'}, {'0', '1', '0', '1'}, {'0', '1', '1', '0'}, {'0', '1', '1', '1'},
      {'1', '0', '0', '0'}, {'1', '0', '0', '1'}, {'1', '0', '1', '0'}, {'1', '0', '1', '1'},
      {'1', '1', '0', '0'}, {'1', '1', '0', '1'}, {'1', '1', '1', '0'}, {'1', '1', '1', '1'},
  };
  for (int i = 0; i < 8; ++i) std::memcpy(chLine + 4 * i, kNibbles[(value >> (28 - 4 * i)) & 0xFu], 4);
  chLine[kRecordCharacters] = '\n';
}

void CCodeGen::WriteWordLine(uint32_t value) {
  ToBinary(value);
  WriteRecord();
}

void CCodeGen::WriteFillerLine() { WriteFillerLines(1); }

// count filler records at once; the run ends at the first write that fails.
void CCodeGen::WriteFillerLines(uint32_t count) {
  std::memset(chLine, bFill ? chFiller : '0', kRecordCharacters);
  chLine[kRecordCharacters] = '\n';
  char record[kRecordCharacters + 2];
  std::memcpy(record, chLine, kRecordCharacters);
  platform::TextOutput::PutLineEnd(record + kRecordCharacters);
  if (!ucode.WriteRepeated(record, sizeof record, count)) FatalError(-6);
}

// Once a write has failed (a full disk, a file size limit) the ucode file
// can no longer be completed: the run ends at once rather than go on
// through what may be millions of filler records.
void CCodeGen::WriteRecord() {
  char* out = ucode.Space(kRecordCharacters + 2);
  std::memcpy(out, chLine, kRecordCharacters);
  ucode.Commit(platform::TextOutput::PutLineEnd(out + kRecordCharacters));
  if (!ucode.good()) FatalError(-6);
}

void CCodeGen::NextToken() {
  token = scanner->GetToken();
  kind = token->kind;
}

bool CCodeGen::ExpectNext(int expectedKind, int errorNumber) {
  NextToken();
  if (kind == expectedKind) return true;
  SyntaxError(errorNumber, nullptr);
  return false;
}

void CCodeGen::SkipEndOfLines() {
  while (kind == tkEndOfLine) NextToken();
}

// Stops at the end of the file as well, which files written by the parser
// never reach inside a line.
void CCodeGen::SkipToEndOfLine() {
  do {
    NextToken();
  } while (kind != tkEndOfLine && kind != tkEndOfFile);
}
