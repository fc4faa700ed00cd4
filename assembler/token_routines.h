// The token routines of the three phases. Each phase keeps its current
// token and that token's kind as members of its own and hands them here,
// together with the scanner it reads: its NextToken, ExpectNext and
// SkipEndOfLines and SkipToEndOfLine call the routines of the same names.
#pragma once

#include "diagnostics.h"
#include "scanner.h"

namespace token_routines {

// token := the scanner's next token; kind := its kind.
inline void NextToken(CTextScanner* scanner, CToken*& token, int& kind) {
  token = scanner->GetToken();
  kind = token->kind;
}

// NextToken, then true when the new token has the expected kind; otherwise
// the syntax error with no text, and false. The token is consumed either
// way.
inline bool ExpectNext(CTextScanner* scanner, CToken*& token, int& kind, int expectedKind,
                       ErrorNumber errorNumber) {
  NextToken(scanner, token, kind);
  if (kind == expectedKind) return true;
  SyntaxError(errorNumber, nullptr);
  return false;
}

// NextToken as long as the current token is an end of line.
inline void SkipEndOfLines(CTextScanner* scanner, CToken*& token, int& kind) {
  while (kind == tkEndOfLine) NextToken(scanner, token, kind);
}

// NextToken until the current token ends the line or the file. The current
// token is tested first: standing on the line end already, the skip reads
// nothing, so the next line is never swallowed. The scanner gives nothing
// after the end of the file, so the skip stops there too.
inline void SkipToEndOfLine(CTextScanner* scanner, CToken*& token, int& kind) {
  while (kind != tkEndOfLine && kind != tkEndOfFile) NextToken(scanner, token, kind);
}

}  // namespace token_routines
