// The lexical vocabulary shared by every file the assembler reads:
// character classes, token kinds, keywords and the token classes.
#pragma once

#include <cstddef>
#include <cstdint>

class CTextInBuffer;

// The character classes and the hex letters' values, indexed by character
// codes 0x00 to 0x7F. Every CTextScanner writes them anew from
// kCharacterClasses and the digit table (FillCharacterTables). The scanner
// picks each token's class from CharClass (ClassOf), and the number steps
// take the hex letters' values from HexDigitValue (LiteralDigitValue); the
// inner loops of the word and number scans read constant tables that
// tokens.cpp makes from kCharacterClasses at compile time.
extern int CharClass[128];
extern int HexDigitValue[128];
void FillCharacterTables();

enum CharClassKind : int {
  ccLetter = 0,
  ccDigit = 1,
  ccSpecial = 2,
  ccSlash = 3,
  ccBlank = 4,
  ccEndOfLine = 5,
  ccEndOfFile = 6,
  ccStar = 7,
  ccHexLetter = 8,
  ccPlus = 9,
  ccMinus = 10,
  ccUnderscore = 11,
  ccBar = 12,
  ccOther = 13,
};

// The class of every byte value, bytes 0x80 to 0xFF class 13 (other): the
// one statement of the classes, which FillCharacterTables copies into
// CharClass, and from which the constant tables of the token scans are made
// at compile time.
struct CharacterClasses {
  unsigned char of[256];
  constexpr CharacterClasses() : of() {
    for (unsigned char& cls : of) cls = ccOther;
    Set("ghijklmnopqrstuvwxyzGHIJKLMNOPQRSTUVWXYZ", ccLetter);
    Set("0123456789", ccDigit);
    Set("=,:)(%][!\"", ccSpecial);
    Set("/", ccSlash);
    Set("\t ", ccBlank);
    of[0x00] = ccEndOfLine;
    Set("\n\r", ccEndOfLine);
    of[0x7F] = ccEndOfFile;
    Set("*", ccStar);
    Set("abcdefABCDEF", ccHexLetter);
    Set("+", ccPlus);
    Set("-", ccMinus);
    Set("_", ccUnderscore);
    Set("|", ccBar);
  }

 private:
  constexpr void Set(const char* characters, int cls) {
    for (const char* p = characters; *p != '\0'; ++p)
      of[static_cast<unsigned char>(*p)] = static_cast<unsigned char>(cls);
  }
};
inline constexpr CharacterClasses kCharacterClasses;

// The class of c from CharClass; a byte of 0x80 or above is class 13.
inline int ClassOf(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < 0x80 ? CharClass[code] : ccOther;
}

// The value of a digit or a hex letter (class 1 or 8) of a number literal:
// c - '0' for a digit, HexDigitValue for a hex letter.
inline int LiteralDigitValue(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code > '9' ? HexDigitValue[code] : code - '0';
}

// TokenKind values.
enum TokenKind : int {
  tkNone = 0,
  tkWord = 1,
  tkNumber = 2,
  tkEndOfLine = 3,
  tkEndOfFile = 4,
  tkError = 5,
  tkPlus = 6,
  tkOr = 8,
  tkComma = 9,
  tkColon = 10,
  tkQuote = 11,
  tkOrg = 12,
  tkEnd = 13,
  tkFormat = 14,
  tkLeftParen = 15,
  tkRightParen = 16,
  tkWidth = 17,  // `width` and `const`
  tkEquals = 18,
  tkRightBracket = 19,
  tkLeftBracket = 20,
  tkPercent = 21,
  tkBang = 22,
  tkDefault = 23,
  tkDefine = 24,
  tkIfdef = 25,
  tkElse = 26,
  tkEndif = 27,
  tkHash = 28,  // never produced: '#' scans as an error token
  tkInclude = 29,
  tkFiller = 30,
  tkFile = 31,
  tkIfndef = 32,
};

struct KeywordEntry {
  const char* text;
  int kind;
};
extern const KeywordEntry KeywordTable[14];

class CToken {
 public:
  CToken();
  // On entry the input's current character is the token's first; on return
  // it is the first character behind the token.
  virtual void Scan(CTextInBuffer* input);
  CToken& operator=(const CToken& source);  // copies the fields, keeps the class

  int kind;
  int value;
  char chText[256];
  int length;
  bool singleChar;
};

class CWordToken : public CToken {
 public:
  void Scan(CTextInBuffer* input) override;
};

class CNumberToken : public CToken {
 public:
  CNumberToken();
  void Scan(CTextInBuffer* input) override;
  // Reading steps of one number scan; working receives the value with its
  // sign, stopped just above 2^32 - 1.
  void ReadHex(CTextInBuffer* input, int64_t& working);
  void ReadDecimal(CTextInBuffer* input, int64_t& working);
  // The usual literal at once, where the steps would give the same token.
  bool ScanShortLiteral(CTextInBuffer* input);

  char current;
  char* out;
  int digitCount;
};

class CEOLToken : public CToken {
 public:
  CEOLToken();
  void Scan(CTextInBuffer* input) override;
};

class CSpecialToken : public CToken {
 public:
  void Scan(CTextInBuffer* input) override;
};

class CEOFToken : public CToken {
 public:
  CEOFToken();
  void Scan(CTextInBuffer* input) override;
};

class CErrorToken : public CToken {
 public:
  CErrorToken();
  void Scan(CTextInBuffer* input) override;
};

class CPlusToken : public CToken {
 public:
  CPlusToken();
};

class COrToken : public CToken {
 public:
  COrToken();
};
