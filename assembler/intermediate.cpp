// The second pass: every instruction line of the list file becomes one line
// of the intermediate code file, with its operands evaluated to numbers.
#include <cstdio>
#include <cstring>

#include "constant_value.h"
#include "diagnostics.h"
#include "number_text.h"
#include "parser.h"
#include "preprocessor.h"
#include "run_settings.h"

void CParse::GenerateIntermediateFile() {
  listScanner = OpenScanner(chListFileName, InputKind::kListFile);
  pCurrentFileName = chSourceFileName;
  PrintProgress("Decoding %s, generating the intermediate file.......", chSourceFileName);

  for (;;) {
    NextToken(listScanner);
    if (kind == tkEndOfFile) break;
    if (kind == tkNumber)
      WriteInstructionLine();
    else if (kind != tkEndOfLine)
      SkipToEndOfLine(listScanner);  // a label line or a text line
  }

  // The code generator reads this file: one that could not be written
  // completely must not pass for a finished one.
  if (!icode.Close()) FatalError(fatalCreateIcodeFile);
  delete listScanner;
  listScanner = nullptr;
}

// Entered at the address that begins the line: address, source line number,
// command word, then the operands separated by ','.
void CParse::WriteInstructionLine() {
  WriteDecimal(token->value);
  if (ExpectNext(tkNumber, errIncorrectIcodeFile, listScanner)) {
    nLineNumber = token->value;
    WriteHex(static_cast<uint32_t>(token->value));
  }
  if (ExpectNext(tkWord, errInvalidExpression, listScanner))
    WriteWord(token->chText, token->length);

  int* const kinds = operandKinds;
  CToken* const tokens = operandTokens;
  int count = 0;
  CToken& beyond = operandBeyond;

  // An operand longer than its slots is reported once and gives no field.
  auto finishOperand = [&]() {
    if (count > kOperandSlots)
      SyntaxError(errInvalidExpression, beyond.chText);
    else
      EvaluateOperand(kinds, tokens, count);
    count = 0;
  };

  for (;;) {
    NextToken(listScanner);
    if (kind == tkComma) {
      finishOperand();
      WriteChar(',');
    } else if (kind == tkEndOfLine) {
      finishOperand();
      WriteChar('\n');
      return;
    } else if (kind == tkEndOfFile) {
      // The list file ended inside the line: the end-of-file character's
      // code closes it instead of a line end.
      finishOperand();
      WriteHex(static_cast<unsigned char>(EndOfFileChar));
      return;
    } else {
      if (count < kOperandSlots) {
        kinds[count] = kind;
        tokens[count] = *token;
      } else if (count == kOperandSlots) {
        beyond = *token;
      }
      if (count <= kOperandSlots) ++count;
    }
  }
}

// Left to right without precedence: a value, then pairs of an operator ('+'
// or '|') and a value. Labels come before constants.
void CParse::EvaluateOperand(const int* kinds, const CToken* tokens, int count) {
  int32_t v = 0;
  int32_t r = 0;
  for (int i = 0; i < count; ++i) {
    if (kinds[i] == tkNumber) {
      v = tokens[i].value;
    } else if (kinds[i] == tkWord && !OperandTokenValue(tokens[i], v)) {
      SyntaxError(errUnrecognizableLabelOrConstant, tokens[i].chText);
    }

    if (i == 0) {
      r = v;
    } else if (i % 2 == 0) {
      if (kinds[i - 1] == tkPlus)
        r = static_cast<int32_t>(static_cast<uint32_t>(r) + static_cast<uint32_t>(v));
      else if (kinds[i - 1] == tkOr)
        r |= v;
      else
        SyntaxError(errInvalidExpression, tokens[i].chText);
    }
  }

  if (count == 0) return;
  if (count % 2 == 1)
    WriteHex(static_cast<uint32_t>(r));
  else
    SyntaxError(errInvalidExpression, tokens[count - 1].chText);
}

// The value of an operand word: a label's address, else a constant's value.
// False when the word has no value.
bool CParse::OperandTokenValue(const CToken& operand, int32_t& v) {
  if (const NameNode* label = labels->Lookup(operand.chText)) {
    v = label->item.constant.value;
    return true;
  }
  return ConstantValue(*constants, operand.chText, UnsetConstant::kZero, v);
}

// --- Writers -------------------------------------------------------------

void CParse::WriteChar(char c) { icode.Put(c); }

// The fields are formatted by hand, byte for byte as " %.8d ", "%s " and
// " 0x%.8x " would be, straight into the output's buffer: printf would cost
// more than the rest of the pass.
void CParse::WriteDecimal(int32_t number) {
  char* end = icode.Space(2 + platform::kNumberTextRoom);
  *end++ = ' ';
  end = platform::PutDecimal(end, number, 8);
  *end++ = ' ';
  icode.Commit(end);
}

void CParse::WriteWord(const char* text, int length) {
  // The text and a blank, at most as long as chBuffer holds them.
  const size_t textLength = strnlen(text, sizeof chBuffer - 2);
  const int formatted = static_cast<int>(textLength) + 1;
  const int wanted = length + 1;
  const size_t written = static_cast<size_t>(wanted < formatted ? wanted : formatted);
  char* const out = icode.Space(sizeof chBuffer);
  std::memcpy(out, text, textLength);
  out[textLength] = ' ';
  icode.Commit(out + written);
}

void CParse::WriteHex(uint32_t number) {
  char* end = icode.Space(4 + platform::kNumberTextRoom);
  *end++ = ' ';
  *end++ = '0';
  *end++ = 'x';
  end = platform::PutHex(end, number, 8);
  *end++ = ' ';
  icode.Commit(end);
}
