// Hands out the tokens of one input file, skipping blanks and comments. The
// tokens are the scanner's own objects, valid until its next call.
#pragma once

#include "source_buffer.h"
#include "tokens.h"

class CScanner {
 public:
  CScanner() = default;
  virtual ~CScanner() = default;
  virtual CToken* GetToken() = 0;
  CScanner(const CScanner&) = delete;
  CScanner& operator=(const CScanner&) = delete;

 protected:
  CWordToken wordToken;
  CNumberToken numberToken;
  CEOLToken eolToken;
  CSpecialToken specialToken;
  CEOFToken eofToken;
  CErrorToken errorToken;
  CPlusToken plusToken;
  COrToken orToken;
};

class CTextScanner : public CScanner {
 public:
  // Takes ownership of input, which already stands on its first character.
  explicit CTextScanner(CTextInBuffer* input);
  ~CTextScanner() override;
  CToken* GetToken() final;
  // A number, a word of exactly one character (as typed), or the error token.
  virtual CToken* GetRestrictedToken();
  void SkipBlanksAndComments();
  // When the rest of the current line holds nothing but the characters of
  // words, numbers, spaces, ',', '"', '+' and '|', moves to its line end at
  // once (the column counted as the steps would) and returns true; else
  // moves nothing. It gives no tokens, so it is only for text whose tokens
  // can raise no diagnostic.
  bool SkipPlainRestOfLine();

  CTextInBuffer* input;
};
