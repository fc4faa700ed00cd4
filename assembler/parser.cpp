// The parser object, its token routines and the first pass over the list
// file: include lines and label runs.
#include "parser.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "diagnostics.h"
#include "preprocessor.h"
#include "run_files.h"
#include "run_settings.h"
#include "source_buffer.h"
#include "token_routines.h"

namespace {

// A run of consecutive label lines collects at most this many names; the
// last slot only ever holds the name that reports the overflow.
constexpr int kRunSlots = 60;

}  // namespace

// The object is whole once this constructor has run, so the destructor
// releases the tables and scanners however the first pass ends.
CParse::CParse(CPreProcessor* preprocessor) : CParse() { BuildGotoTable(preprocessor); }

CParse::CParse() {
  chBuffer[0] = '\0';
  const char* dot = std::strchr(chListFileName, '.');
  const int stem = dot != nullptr ? static_cast<int>(dot - chListFileName)
                                  : static_cast<int>(std::strlen(chListFileName));
  // A name that does not fit the buffer names no file that can be created.
  const int length =
      std::snprintf(chIcodeFileName, sizeof chIcodeFileName, "%.*s.icode", stem, chListFileName);
  if (length < 0 || length >= static_cast<int>(sizeof chIcodeFileName))
    FatalError(fatalCreateIcodeFile);
  if (!CreateOutputFile(icode, chIcodeFileName, OutputUse::kReadBackBeforeFormats) || !icode.Good())
    FatalError(fatalCreateIcodeFile);

  constants = new NameTable;
  commands = new NameTable;
  labels = new NameTable;
}

CParse::~CParse() {
  delete listScanner;
  delete formatScanner;
  delete constants;
  delete labels;
  delete commands;
  if (icode.IsOpen()) icode.Close();
}

CTextScanner* CParse::OpenScanner(const char* fileName, InputKind kind) {
  // The buffer ends the program itself when the file cannot be opened.
  CTextInBuffer* input = new CSourceBuffer(fileName, kind);
  CTextScanner* scanner = new (std::nothrow) CTextScanner(input);
  if (scanner == nullptr) FatalError(fatalSystemError);
  return scanner;
}

void CParse::PrintProgress(const char* format, const char* name) {
  // A long name is cut to the line buffer; the line is cut at output anyway.
  if (std::snprintf(listBuffer.chLine, sizeof listBuffer.chLine, format, name) < 0)
    listBuffer.chLine[0] = '\0';
  listBuffer.WriteLine();
}

// --- Token routines --------------------------------------------------------

void CParse::NextToken(CTextScanner* scanner) { token_routines::NextToken(scanner, token, kind); }

bool CParse::ExpectCurrent(int expectedKind, ErrorNumber errorNumber, CTextScanner* scanner) {
  if (kind == expectedKind) {
    NextToken(scanner);
    return true;
  }
  SyntaxError(errorNumber, nullptr);
  return false;
}

bool CParse::ExpectNext(int expectedKind, ErrorNumber errorNumber, CTextScanner* scanner) {
  return token_routines::ExpectNext(scanner, token, kind, expectedKind, errorNumber);
}

void CParse::SkipEndOfLines(CTextScanner* scanner) {
  token_routines::SkipEndOfLines(scanner, token, kind);
}

void CParse::SkipToEndOfLine(CTextScanner* scanner) {
  token_routines::SkipToEndOfLine(scanner, token, kind);
}

// --- First pass --------------------------------------------------------------

void CParse::BuildGotoTable(CPreProcessor* preprocessor) {
  listFromPreprocessor = preprocessor != nullptr && preprocessor->WroteListFile();
  listScanner = OpenScanner(chListFileName, InputKind::kListFile);
  pCurrentFileName = chSourceFileName;
  PrintProgress("Decoding %s, generating the Goto table.......", chSourceFileName);

  for (;;) {
    NextToken(listScanner);
    if (kind == tkEndOfFile) break;
    switch (kind) {
      case tkInclude:
        if (!ExpectNext(tkQuote, errInvalidStatement, listScanner)) break;
        if (ExpectNext(tkWord, errInvalidStatement, listScanner)) {
          // A word of up to 255 characters and ".meta".
          char fileName[sizeof token->chText + 5];
          std::snprintf(fileName, sizeof fileName, "%s.meta", token->chText);
          const int savedLine = nLineNumber;
          ReadFormatFile(fileName, preprocessor);
          pCurrentFileName = chSourceFileName;
          nLineNumber = savedLine;
        }
        ExpectNext(tkQuote, errInvalidStatement, listScanner);
        break;
      case tkNumber:  // an instruction line: nothing for this pass
        // An instruction line as the preprocessor wrote it (a whole line
        // that begins with its address) holds only tokens that raise no
        // diagnostic: it is passed over without scanning them.
        if (IsWrittenInstructionLine()) listScanner->SkipPlainRestOfLine();
        SkipToEndOfLine(listScanner);
        break;
      case tkColon:
        ReadLabels();
        break;
      default:
        break;
    }
  }

  delete listScanner;
  listScanner = nullptr;
}

// Entered at the ':' that begins a label line. A label line reads ':', the
// source line number, the name and ':'; the run of consecutive label lines
// is bound to the address that begins the line after it.
void CParse::ReadLabels() {
  char run[kRunSlots][256];
  int count = 0;

  for (;;) {
    if (!ExpectNext(tkNumber, errIncorrectListFile, listScanner)) break;
    nLineNumber = token->value;

    if (ExpectNext(tkWord, errInvalidExpression, listScanner)) {
      char name[sizeof run[0]];
      const size_t length = strnlen(token->chText, sizeof name - 1);
      std::memcpy(name, token->chText, length);
      name[length] = '\0';
      if (!ExpectNext(tkColon, errInvalidExpression, listScanner)) break;
      std::memcpy(run[count], name, length + 1);
      ++count;
      NextToken(listScanner);
      if (kind != tkEndOfLine) SyntaxError(errInvalidExpression, nullptr);
    }

    if (count > kRunSlots - 1) {
      SyntaxError(errTooManyConsecutiveGotos, nullptr);
      count = 0;  // the run is dropped
      break;
    }

    SkipEndOfLines(listScanner);
    if (kind != tkColon) break;
  }

  if (kind == tkNumber) BindLabels(run, count);
  SkipToEndOfLine(listScanner);
}

void CParse::BindLabels(char (*run)[256], int count) {
  for (int i = 0; i < count; ++i) {
    if (labels->Lookup(run[i]) != nullptr) {
      SyntaxError(errRedefinedLabel, run[i]);
      continue;
    }
    DataItem& item = labels->Insert(run[i], DataItem::kValue)->item;
    item.constant.valueKind = DataItem::kNumber;
    item.constant.value = token->value;
  }
}

// The current token, a number, is the address at the start of a whole line
// of the list file that the preprocessor wrote: "0x", the digits, and
// nothing in front of it.
bool CParse::IsWrittenInstructionLine() const {
  const CTextInBuffer* input = listScanner->input;
  return listFromPreprocessor && input->wholeLine && input->chLine[0] == '0' &&
         input->chLine[1] == 'x' && input->cursor - input->chLine == token->length;
}
