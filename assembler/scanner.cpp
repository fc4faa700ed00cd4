#include "scanner.h"

#include "diagnostics.h"

CTextScanner::CTextScanner(CTextInBuffer* buffer) : input(buffer) { FillCharacterTables(); }

CTextScanner::~CTextScanner() { delete input; }

CToken* CTextScanner::GetToken() {
  SkipBlanksAndComments();
  CToken* token;
  switch (ClassOf(*input->cursor)) {
    case ccLetter:
    case ccHexLetter:
      token = &wordToken;
      break;
    case ccDigit:
    case ccMinus:
      token = &numberToken;
      break;
    case ccSpecial:
      token = &specialToken;
      break;
    case ccEndOfLine:
      token = &eolToken;
      break;
    case ccEndOfFile:
      token = &eofToken;
      break;
    case ccPlus:
      token = &plusToken;
      break;
    case ccBar:
      token = &orToken;
      break;
    default:
      token = &errorToken;
      break;  // star, underscore, other
  }
  token->Scan(input);
  return token;
}

CToken* CTextScanner::GetRestrictedToken() {
  SkipBlanksAndComments();
  CToken* token;
  switch (ClassOf(*input->cursor)) {
    case ccDigit:
    case ccMinus:
      token = &numberToken;
      break;
    case ccLetter:
    case ccHexLetter:
      token = &wordToken;
      break;
    default:
      token = &errorToken;
      break;
  }
  token->singleChar = true;
  token->Scan(input);
  return token;
}

void CTextScanner::SkipBlanksAndComments() {
  for (;;) {
    const int cls = ClassOf(*input->cursor);
    if (cls == ccBlank) {
      input->NextChar();
      continue;
    }
    if (cls != ccSlash) return;

    const char behind = input->NextChar();
    if (behind == '*') {
      // Block comment. Each character pairs with the one before it, so the
      // opening '*' can already pair with a '/' right behind it.
      int depth = 1;
      for (;;) {
        const char previous = *input->cursor;
        const char c = input->NextChar();
        if (c == EndOfFileChar) break;
        if (c == '*' && previous == '/') {
          ++depth;
        } else if (c == '/' && previous == '*') {
          if (--depth == 0) break;
        }
      }
    } else if (behind == '/') {
      // Line comment: up to, not including, the line end.
      while (ClassOf(*input->cursor) != ccEndOfLine && *input->cursor != EndOfFileChar)
        input->NextChar();
    }
    // Any other character: the slash alone is dropped.
    if (*input->cursor == EndOfFileChar) SyntaxError(errUnexpectedEndOfFile, nullptr);
  }
}
