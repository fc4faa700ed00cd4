#include "codegen.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "constant_value.h"
#include "diagnostics.h"
#include "parser.h"
#include "preprocessor.h"
#include "run_files.h"
#include "run_settings.h"
#include "same_file.h"
#include "ucforge_number_text.h"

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
  for (const char* input : {chSourceFileName, chListFileName, chIcodeFileName})
    if (SameFile(chUcodeFileName, input)) FatalError(fatalCreateIcodeFile);
  if (!CreateOutputFile(ucode, chUcodeFileName, OutputUse::kGuarded))
    FatalError(fatalCreateIcodeFile);
}

CCodeGen::~CCodeGen() {
  delete scanner;
  if (ucode.is_open()) ucode.close();
}

void CCodeGen::Generate(NameTable* constantTable, NameTable* commandTable, bool fill) {
  GenerateUcode(constantTable, commandTable, fill);
  // A ucode file that did not completely reach the disk is no success.
  ucode.close();
  if (ucode.fail()) FatalError(fatalCreateIcodeFile);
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
      while (lineAddress > address) {
        WriteFillerLine();
        ++address;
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

void CCodeGen::AssembleCommand(NameNode* command) {
  const DataItem::CommandData& format = command->item.command;
  if (format.parameterCount > 0)
    ReadOperands(command);
  else
    SkipToEndOfLine();  // operands of a command without parameters are ignored

  word = 0;
  if (format.fields != nullptr) {
    for (DataElement* element = format.fields->Next(); element != nullptr;
         element = format.fields->Next()) {
      if (element->item.kind != DataItem::kField) continue;
      const DataItem::FieldData& field = element->item.field;
      // shift + width is the bit just above the field.
      const long long top = static_cast<long long>(field.shift) + field.width;
      const uint32_t mask = FieldMask(top < 0 ? 0 : top > 32 ? 32 : static_cast<int>(top));
      const unsigned shift = static_cast<unsigned>(field.shift) & 31u;

      if (field.valueKind == DataItem::kNumber) {
        word += (static_cast<uint32_t>(field.value) << shift) & mask;
        continue;
      }
      if (field.valueKind != DataItem::kName) continue;

      if (std::strcmp(field.chName, "opcode") == 0) {
        // The opcode is not masked: a narrow field passes its excess bits on.
        word += static_cast<uint32_t>(format.opcode) << shift;
        continue;
      }
      const DataElement* parameter = format.parameterCount > 0 && format.parameters != nullptr
                                         ? format.parameters->Find(field.chName)
                                         : nullptr;
      if (parameter != nullptr && parameter->item.kind == DataItem::kParameter) {
        word += (static_cast<uint32_t>(parameter->item.parameter.value) << shift) & mask;
        continue;
      }
      int32_t value = 0;
      if (ConstantValue(*constants, field.chName, UnsetConstant::kZero, value))
        word += (static_cast<uint32_t>(value) << shift) & mask;
      else
        SyntaxError(errUnrecognizableInput, field.chName);
    }
    format.fields->cursor = format.fields->head;
  }
  WriteWordLine(word);
}

void CCodeGen::ReadOperands(NameNode* command) {
  CDataList* parameters = command->item.command.parameters;
  const int parameterCount = command->item.command.parameterCount;
  auto nextParameter = [parameters]() -> DataElement* {
    if (parameters == nullptr) return nullptr;
    for (DataElement* element = parameters->Next(); element != nullptr;
         element = parameters->Next())
      if (element->item.kind == DataItem::kParameter) return element;
    return nullptr;
  };

  int count = 0;
  for (;;) {
    NextToken();
    if (kind == tkNumber) {
      DataElement* parameter = nextParameter();
      if (parameter == nullptr) continue;  // beyond the last parameter
      parameter->item.parameter.value = token->value;
      ++count;
    } else if (kind == tkComma) {
      const int columnAfterComma = nColumn;
      DataElement* parameter = nextParameter();
      if (parameter == nullptr) continue;
      NextToken();
      if (kind == tkEndOfLine) {
        DefaultParameter(parameter);
        ++count;
      } else if (kind == tkNumber) {
        parameter->item.parameter.value = token->value;
        ++count;
        nColumn = columnAfterComma;
      } else {
        SyntaxError(errMissingParameter, nullptr);
        // Reported once; the parameter takes its default or 0, never the
        // value of an earlier instruction.
        int32_t value = 0;
        ConstantValue(*constants, parameter->item.parameter.chName, UnsetConstant::kMissing, value);
        parameter->item.parameter.value = value;
      }
    } else if (kind == tkEndOfLine || kind == tkEndOfFile) {
      break;
    } else {
      SyntaxError(errUnrecognizableLabelOrConstant, token->chText);
    }
  }

  // Every parameter still without an operand is defaulted.
  if (count < parameterCount) {
    DataElement* parameter = nextParameter();
    if (parameter == nullptr) SyntaxError(errMissingParameter, nullptr);
    for (; parameter != nullptr; parameter = nextParameter()) DefaultParameter(parameter);
  }
  if (parameters != nullptr) parameters->cursor = parameters->head;
}

void CCodeGen::DefaultParameter(DataElement* parameter) {
  int32_t value = 0;
  if (!ConstantValue(*constants, parameter->item.parameter.chName, UnsetConstant::kMissing, value))
    SyntaxError(errMissingParameter, nullptr);
  parameter->item.parameter.value = value;
}

void CCodeGen::ToBinary(uint32_t value) {
  for (int i = 0; i < kRecordCharacters; ++i)
    chLine[i] = kDigitCharacters[(value >> (31 - i)) & 1u];
  chLine[kRecordCharacters] = '\n';
}

void CCodeGen::WriteWordLine(uint32_t value) {
  ToBinary(value);
  WriteRecord();
}

void CCodeGen::WriteFillerLine() {
  std::memset(chLine, bFill ? chFiller : '0', kRecordCharacters);
  chLine[kRecordCharacters] = '\n';
  WriteRecord();
}

// Once a write has failed (a full disk, a file size limit) the ucode file
// can no longer be completed: the run ends at once rather than go on
// through what may be millions of filler records.
void CCodeGen::WriteRecord() {
  ucode.write(chLine, sizeof chLine);
  if (!ucode.good()) FatalError(fatalCreateIcodeFile);
}

void CCodeGen::NextToken() {
  token = scanner->GetToken();
  kind = token->kind;
}

bool CCodeGen::ExpectNext(int expectedKind, ErrorNumber errorNumber) {
  NextToken();
  if (kind == expectedKind) return true;
  SyntaxError(errorNumber, nullptr);
  return false;
}

void CCodeGen::SkipEndOfLines() {
  while (kind == tkEndOfLine) NextToken();
}

// The current token comes first: standing on the line end already, the
// skip reads nothing, so the next line is never swallowed. Stops at the end
// of the file as well, which files written by the parser never reach inside
// a line.
void CCodeGen::SkipToEndOfLine() {
  while (kind != tkEndOfLine && kind != tkEndOfFile) NextToken();
}
