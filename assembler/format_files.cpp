// Format files: the constant section (plain and default constants, selected
// by ifdef/else/endif) and the command section (format blocks with opcode,
// parameters and the bit fields of the 32-bit command word).
#include <cstdio>
#include <cstring>

#include "diagnostics.h"
#include "parser.h"
#include "preprocessor.h"

namespace {

// Copies a token text into a fixed name buffer, cut to fit.
template <size_t N>
void CopyName(char (&destination)[N], const char* text) {
  const size_t length = strnlen(text, N - 1);
  std::memcpy(destination, text, length);
  destination[length] = '\0';
}

}  // namespace

void CParse::ReadFormatFile(const char* fileName, CPreProcessor* preprocessor) {
  formatScanner = OpenScanner(fileName, InputKind::kFormatFile);
  pCurrentFileName = fileName;
  BuildConstantTable(preprocessor);
  BuildCommandTable();
  delete formatScanner;
  formatScanner = nullptr;
}

// --- Constant section --------------------------------------------------------

void CParse::BuildConstantTable(CPreProcessor* preprocessor) {
  PrintProgress("Decoding %s ,generating the Constant table.......", pCurrentFileName);
  for (;;) {
    NextToken(formatScanner);
    switch (kind) {
      case tkNumber:
        PlainConstantNumberFirst();
        break;
      case tkWord:
        PlainConstantNameFirst();
        break;
      case tkDefault:
        DefaultConstant();
        break;
      case tkWidth:  // `width` and `const` lines carry nothing for the tables
        SkipToEndOfLine(formatScanner);
        break;
      case tkIfdef:
        NextToken(formatScanner);
        if (!preprocessor->IsDefined(token->chText)) SkipConditionalPart(true);
        break;
      case tkElse:
        SkipConditionalPart(false);
        break;
      case tkEndif:
      case tkEndOfLine:
      case tkLeftParen:
      case tkRightParen:
      case tkError:
        break;
      case tkFormat:
      case tkEndOfFile:
        return;
      default:
        SyntaxError(errInvalidFormatParameter, nullptr);
        break;
    }
    // The end of the file inside a skipped part ends the section.
    if (kind == tkEndOfFile) return;
  }
}

// A new constant of that name, still without a value; nullptr after the
// error when the name is taken.
DataItem* CParse::EnterConstant(const char* name) {
  if (constants->Lookup(name) != nullptr) {
    SyntaxError(errRedefinedConstant, name);
    return nullptr;
  }
  return &constants->Insert(name, DataItem::kValue)->item;
}

// The next token, which names a new constant: the constant, or nullptr after
// the error when it is no name or a name that is taken.
DataItem* CParse::EnterNextConstant() {
  NextToken(formatScanner);
  if (kind != tkWord) {
    SyntaxError(errInvalidFormatParameter, nullptr);
    return nullptr;
  }
  return EnterConstant(token->chText);
}

// A number, then the constant's name.
void CParse::PlainConstantNumberFirst() {
  const int32_t value = token->value;
  DataItem* item = EnterNextConstant();
  if (item == nullptr) return;
  item->constant.valueKind = DataItem::kNumber;
  item->constant.value = value;
}

// The constant's name, then a number. The name is entered before its number
// is read, so a missing number leaves the constant with the value 0.
void CParse::PlainConstantNameFirst() {
  DataItem* item = EnterConstant(token->chText);
  if (item != nullptr) item->constant.valueKind = DataItem::kNumber;
  NextToken(formatScanner);
  if (kind != tkNumber) {
    SyntaxError(errInvalidFormatParameter, nullptr);
    return;
  }
  if (item != nullptr) item->constant.value = token->value;
}

// default name = number, or default name = name. Until its value has been
// read the constant has no value kind.
void CParse::DefaultConstant() {
  DataItem* found = EnterNextConstant();
  if (found == nullptr) return;
  DataItem& item = *found;
  ExpectNext(tkEquals, errInvalidFormatParameter, formatScanner);
  NextToken(formatScanner);
  if (kind == tkNumber) {
    item.constant.valueKind = DataItem::kNumber;
    item.constant.value = token->value;
  } else if (kind == tkWord) {
    item.constant.valueKind = DataItem::kName;
    CopyName(item.constant.chAlias, token->chText);
  } else {
    SyntaxError(errInvalidFormatParameter, nullptr);
  }
}

// Passes over the tokens of a part not taken: up to the next `endif`, or up
// to the next `else` as well when stopAtElse. Blocks do not nest.
void CParse::SkipConditionalPart(bool stopAtElse) {
  for (;;) {
    NextToken(formatScanner);
    if (kind == tkEndif || (stopAtElse && kind == tkElse)) return;
    if (kind == tkEndOfFile) {
      SyntaxError(errUnexpectedEndOfFile, nullptr);
      return;
    }
  }
}

// --- Command section ---------------------------------------------------------

// Every token outside a format block is passed over.
void CParse::BuildCommandTable() {
  PrintProgress("Decoding %s, generating the command table.......", pCurrentFileName);
  while (kind != tkEndOfFile) {
    if (kind == tkFormat) ReadCommandFormat();
    NextToken(formatScanner);
  }
}

// format ! opcode name, then the parameter lines and the field lines. An
// abandoned block defines nothing; its tokens are passed over by the caller.
void CParse::ReadCommandFormat() {
  NextToken(formatScanner);
  SkipEndOfLines(formatScanner);
  if (!ExpectCurrent(tkBang, errInvalidExpression, formatScanner)) return;
  const int32_t opcode = token->value;
  if (!ExpectCurrent(tkNumber, errInvalidExpression, formatScanner)) return;
  if (kind != tkWord) return;
  if (commands->Lookup(token->chText) != nullptr) {
    SyntaxError(errRedefinedCommand, token->chText);
    return;
  }
  DataItem& command = commands->Insert(token->chText, DataItem::kCommand)->item;
  command.command.opcode = static_cast<uint8_t>(opcode & 0xFF);
  command.command.parameterCount = 0;
  command.command.parameters = nullptr;
  command.command.fields = nullptr;

  NextToken(formatScanner);
  SkipEndOfLines(formatScanner);
  if (kind == tkPercent) ReadParameters(command);
  if (kind == tkLeftBracket) ReadFields(command);
}

// % name lines; a name repeated within the block counts once.
void CParse::ReadParameters(DataItem& command) {
  CDataList* parameters = new CDataList;
  command.command.parameters = parameters;
  do {
    if (ExpectCurrent(tkPercent, errInvalidExpression, formatScanner) && kind == tkWord) {
      if (parameters->Find(token->chText) != nullptr) {
        SyntaxError(errRedefinedParameter, token->chText);
      } else {
        ++command.command.parameterCount;
        DataItem& parameter = parameters->NewElement()->item;
        parameter.kind = DataItem::kParameter;
        CopyName(parameter.parameter.chName, token->chText);
      }
    }
    NextToken(formatScanner);
    SkipEndOfLines(formatScanner);
  } while (kind == tkPercent);
}

// [ width ] value lines up to `end`. Fields are packed from bit 31 down, so
// a field's shift is 32 less the widths of itself and the fields before it.
void CParse::ReadFields(DataItem& command) {
  CDataList* fields = new CDataList;
  command.command.fields = fields;
  int32_t total = 0;
  do {
    if (ExpectCurrent(tkLeftBracket, errInvalidExpression, formatScanner) && kind == tkNumber) {
      const int32_t width = token->value;
      // Widths are taken as written; the sum wraps as 32-bit arithmetic does.
      total = static_cast<int32_t>(static_cast<uint32_t>(total) + static_cast<uint32_t>(width));
      const int32_t shift = static_cast<int32_t>(32u - static_cast<uint32_t>(total));
      ExpectNext(tkRightBracket, errInvalidExpression, formatScanner);
      NextToken(formatScanner);
      if (kind == tkNumber || kind == tkWord) {
        DataItem& field = fields->NewElement()->item;
        field.kind = DataItem::kField;
        field.field.shift = shift;
        field.field.width = width;
        if (kind == tkNumber) {
          field.field.valueKind = DataItem::kNumber;
          field.field.value = token->value;
        } else {
          // A field name keeps at most 247 characters.
          field.field.valueKind = DataItem::kName;
          CopyName(field.field.chName, token->chText);
        }
      }
    }
    if (total > 32) {
      SyntaxError(errIncorrectFieldOffset, nullptr);
      return;
    }
    NextToken(formatScanner);
    SkipEndOfLines(formatScanner);
  } while (kind != tkEnd);
}
