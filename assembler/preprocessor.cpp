#include "preprocessor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "diagnostics.h"
#include "number_text.h"
#include "run_files.h"
#include "run_settings.h"
#include "token_routines.h"

CPreProcessor::CPreProcessor(const char* sourceFileName) {
  scanner = new CTextScanner(new CSourceBuffer(sourceFileName));
  pCurrentFileName = sourceFileName;

  // The list file is named after the source up to its first '.', wherever
  // that lies; the prefix is bounded so that ".list" always fits.
  const char* dot = std::strchr(sourceFileName, '.');
  size_t prefix =
      dot != nullptr ? static_cast<size_t>(dot - sourceFileName) : std::strlen(sourceFileName);
  const size_t maxPrefix = sizeof(chListFileName) - sizeof(".list");
  if (prefix > maxPrefix) prefix = maxPrefix;
  std::memcpy(chListFileName, sourceFileName, prefix);
  std::strcpy(chListFileName + prefix, ".list");

  if (!CreateOutputFile(list, chListFileName, OutputUse::kReadBackBeforeFormats)) {
    // No destructor runs for an unfinished object: the scanner goes here,
    // so that an end handed back to a caller leaves nothing behind.
    delete scanner;
    scanner = nullptr;
    FatalError(fatalOpenListFile);
  }

  std::printf("open the list file <chListFileName> name is %s\n", chListFileName);
  std::fflush(stdout);

  chLine[0] = '\0';
  chOut[0] = '\0';
}

CPreProcessor::~CPreProcessor() { delete scanner; }

void CPreProcessor::AddDefine(const char* name) {
  if (std::strlen(name) >= sizeof(chDefines[0])) Refuse(fatalInvalidArguments);
  StoreDefine(name);
}

bool CPreProcessor::IsDefined(const char* name) const {
  for (int i = 0; i < defineCount; ++i)
    if (std::strcmp(chDefines[i], name) == 0) return true;
  return false;
}

void CPreProcessor::Process() {
  listBuffer.chLine[0] = '\0';
  listBuffer.WriteLine();
  std::snprintf(listBuffer.chLine, sizeof(listBuffer.chLine),
                "Decoding %s , and generating the list file.......", pCurrentFileName);
  listBuffer.WriteLine();

  int ifCount = 0;
  int endifCount = 0;
  do {
    NextToken();
    switch (kind) {
      case tkWord:
      case tkNumber:
      case tkPlus:
      case tkOr:
      case tkInclude:
        Append(token->chText, token->length, true);
        break;
      case tkComma:
      case tkQuote:
        Append(token->chText, token->length, false);
        break;
      case tkColon:
        // The colon takes the place of the blank behind the label name.
        if (lineLength != 0) chLine[--lineLength] = '\0';
        Append(":", 1, false);
        addressable = false;
        isLabelLine = true;
        break;
      case tkOrg:
        Append("org", 3, true);
        NextToken();
        if (kind == tkNumber) {
          location = token->value;
          Append(token->chText, token->length, false);
          inOrg = true;
          addressable = false;
        } else {
          SyntaxError(errInvalidVarParameter, nullptr);
        }
        break;
      case tkEnd:
        Append("end", 3, false);
        addressable = false;
        inOrg = false;
        break;
      case tkEndOfLine:
        EndLine();
        break;
      case tkDefine:
        DefineDirective();
        break;
      case tkIfdef:
        ++ifCount;
        ConditionalBlock(ifCount, true, endifCount);
        break;
      case tkIfndef:
        ++ifCount;
        ConditionalBlock(ifCount, false, endifCount);
        break;
      case tkElse:
        // Only reached after a taken part: the else part is skipped up to
        // the next endif, nested blocks uncounted.
        do {
          NextToken();
        } while (kind != tkEndif && kind != tkEndOfFile);
        if (kind == tkEndif)
          ++endifCount;
        else
          SyntaxError(errUnexpectedEndOfFile, nullptr);
        break;
      case tkEndif:
        ++endifCount;
        if (ifCount < endifCount) SyntaxError(errMissingIfdef, nullptr);
        break;
      case tkFiller:
        FillerDirective();
        break;
      case tkFile:
        FileDirective();
        break;
      default:
        break;  // dropped without trace
    }
  } while (kind != tkEndOfFile);

  if (ifCount > endifCount) SyntaxError(errMissingEndif, nullptr);

  // A list file that did not completely reach the disk would feed the later
  // passes a shortened program.
  if (!list.Close()) FatalError(fatalOpenListFile);
  listWritten = true;
}

void CPreProcessor::NextToken() { token_routines::NextToken(scanner, token, kind); }

void CPreProcessor::NextRestrictedToken() {
  token = scanner->GetRestrictedToken();
  kind = token->kind;
}

bool CPreProcessor::ExpectNext(int expectedKind, ErrorNumber errorNumber) {
  return token_routines::ExpectNext(scanner, token, kind, expectedKind, errorNumber);
}

void CPreProcessor::AppendBlank(int position) {
  chLine[position] = ' ';
  chLine[position + 1] = '\0';
  ++lineLength;
}

void CPreProcessor::Append(const char* text, int length, bool blank) {
  if (length < 0 || lineLength + length + (blank ? 1 : 0) > kLineSize - 1) RefuseLine();
  std::memcpy(chLine + lineLength, text, static_cast<size_t>(length));
  lineLength += length;
  chLine[lineLength] = '\0';
  if (blank) AppendBlank(lineLength);
}

void CPreProcessor::EndLine() {
  if (lineLength == 0) return;
  if (addressable && inOrg) {
    WriteCodeLine(location);
    location = static_cast<int32_t>(static_cast<uint32_t>(location) + 1u);  // wraps, no overflow
  } else if (isLabelLine) {
    WriteLabelLine(':');
  } else {
    WriteTextLine();
  }
  addressable = true;
  isLabelLine = false;
  lineLength = 0;
  chLine[0] = '\0';
  chOut[0] = '\0';
}

void CPreProcessor::ConditionalBlock(int& ifCount, bool isIfdef, int& endifCount) {
  if (!ExpectNext(tkWord, errInvalidStatement)) return;
  const bool defined = IsDefined(token->chText);
  if (isIfdef == defined) return;  // the first part is taken

  int depth = 1;
  for (;;) {
    NextToken();
    if (kind == tkEndOfFile) {
      SyntaxError(errUnexpectedEndOfFile, nullptr);
      return;
    }
    if (kind == tkIfdef || kind == tkIfndef) {
      ++ifCount;
      ++depth;
    } else if (kind == tkEndif) {
      --depth;
      ++endifCount;
      if (depth == 0) break;
    } else if (kind == tkElse && depth == 1) {
      break;  // the else part is taken
    }
  }
  ExpectNext(tkEndOfLine, errInvalidStatement);
}

void CPreProcessor::DefineDirective() {
  if (!ExpectNext(tkWord, errInvalidStatement)) return;
  if (StoreDefine(token->chText)) ExpectNext(tkEndOfLine, errInvalidStatement);
}

bool CPreProcessor::StoreDefine(const char* name) {
  if (defineCount == kMaxDefines) {
    SyntaxError(errTooManyConditionalFlags, nullptr);
    return false;
  }
  std::snprintf(chDefines[defineCount], sizeof(chDefines[0]), "%s", name);
  ++defineCount;
  return true;
}

void CPreProcessor::FillerDirective() {
  if (!ExpectNext(tkQuote, errInvalidStatement)) return;
  NextRestrictedToken();
  chFiller = token->chText[0];
  ExpectNext(tkQuote, errInvalidStatement);
}

void CPreProcessor::FileDirective() {
  if (!ExpectNext(tkQuote, errInvalidStatement)) return;
  NextToken();
  // chRomExtension holds the '.' and at most six characters.
  const size_t length = strnlen(token->chText, sizeof(token->chText));
  if (length + 2 > sizeof(chRomExtension)) {
    SyntaxError(errInvalidStatement, nullptr);
    Refuse(fatalCreateListFile);
  }
  chRomExtension[0] = '.';
  std::memcpy(chRomExtension + 1, token->chText, length);
  chRomExtension[length + 1] = '\0';
  ExpectNext(tkQuote, errInvalidStatement);
}

// The three line formats "0x%x %.6d %s\n", "%c      %.6d %s\n" and
// "              %s\n", formatted by hand: printf would cost more than the
// rest of the pass.
void CPreProcessor::WriteCodeLine(int32_t address) {
  char head[32];
  char* end = head;
  *end++ = '0';
  *end++ = 'x';
  end = platform::PutHex(end, static_cast<uint32_t>(address), 1);
  *end++ = ' ';
  end = platform::PutDecimal(end, nLineNumber, 6);
  *end++ = ' ';
  WriteOut(head, static_cast<int>(end - head));
}

void CPreProcessor::WriteLabelLine(char mark) {
  char head[32] = {mark, ' ', ' ', ' ', ' ', ' ', ' '};
  char* end = platform::PutDecimal(head + 7, nLineNumber, 6);
  *end++ = ' ';
  WriteOut(head, static_cast<int>(end - head));
}

void CPreProcessor::WriteTextLine() { WriteOut("              ", 14); }

// The formatted line, head, text and line end, goes straight into the list
// file's buffer (chOut would only hold a copy of it); a line that would not
// fit chOut is refused all the same.
void CPreProcessor::WriteOut(const char* head, int headLength) {
  // The parser's passes read every line written here whole.
  static_assert(kLineSize - 2 == kMaxListLineLength,
                "a formatted line and its line end fill chOut");
  const int textLength = static_cast<int>(std::strlen(chLine));
  const int formattedLength = headLength + textLength + 1;
  if (formattedLength > kLineSize - 1) RefuseLine();
  char* const out = list.Space(static_cast<size_t>(formattedLength) + 1);
  std::memcpy(out, head, static_cast<size_t>(headLength));
  std::memcpy(out + headLength, chLine, static_cast<size_t>(textLength));
  list.Commit(platform::TextOutput::PutLineEnd(out + headLength + textLength));
}

void CPreProcessor::RefuseLine() {
  SyntaxError(errInvalidStatement, nullptr);
  Refuse(fatalCreateListFile);
}

// The list file goes with the run; a name that is a link stays, and the
// file it leads to is emptied.
void CPreProcessor::Refuse(FatalCode code) {
  list.Close();
  struct stat status;
  if (::lstat(chListFileName, &status) == 0 && S_ISREG(status.st_mode))
    std::remove(chListFileName);
  else
    ::truncate(chListFileName, 0);
  FatalError(code);
}
