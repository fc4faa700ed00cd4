#include "tokens.h"

#include <cstdint>
#include <cstring>

#include "diagnostics.h"
#include "source_buffer.h"
#include "ucforge_number_text.h"

const KeywordEntry KeywordTable[14] = {
    {"org", tkOrg},     {"end", tkEnd},       {"format", tkFormat},   {"default", tkDefault},
    {"width", tkWidth}, {"const", tkWidth},   {"define", tkDefine},   {"ifdef", tkIfdef},
    {"else", tkElse},   {"endif", tkEndif},   {"include", tkInclude}, {"filler", tkFiller},
    {"file", tkFile},   {"ifndef", tkIfndef},
};

namespace {

constexpr int kMaxTextLength = 255;     // chText holds 255 characters and the terminator
constexpr int kMaxKeywordLength = 128;  // a longer word is never a keyword
// The shortest and the longest text of KeywordTable: a word of another
// length needs no comparison.
constexpr size_t kShortestKeyword = 3;
constexpr size_t kLongestKeyword = 7;
constexpr int kMaxValueDigits = 20;  // digits beyond these are read but not valued
constexpr int32_t kMaxLiteral = 0x0FFFFFFF;

void SetClass(const char* characters, int cls) {
  for (const char* p = characters; *p != '\0'; ++p) CharClass[static_cast<unsigned char>(*p)] = cls;
}

bool IsDigitClass(int cls) { return cls == ccDigit || cls == ccHexLetter; }

// Characters that may stand right behind a number literal.
bool IsDelimiter(char c) {
  const int cls = ClassOf(c);
  return cls == ccSpecial || cls == ccSlash || cls == ccBlank || cls == ccEndOfLine ||
         cls == ccEndOfFile;
}

void SetSingleCharText(char* text, char c) {
  text[0] = c;
  text[1] = '\0';
}

}  // namespace

void FillCharacterTables() {
  for (int& cls : CharClass) cls = ccOther;
  SetClass("ghijklmnopqrstuvwxyzGHIJKLMNOPQRSTUVWXYZ", ccLetter);
  SetClass("0123456789", ccDigit);
  SetClass("=,:)(%][!\"", ccSpecial);
  SetClass("/", ccSlash);
  SetClass("\t ", ccBlank);
  CharClass[0x00] = ccEndOfLine;
  SetClass("\n\r", ccEndOfLine);
  CharClass[static_cast<unsigned char>(EndOfFileChar)] = ccEndOfFile;
  SetClass("*", ccStar);
  SetClass("abcdefABCDEF", ccHexLetter);
  SetClass("+", ccPlus);
  SetClass("-", ccMinus);
  SetClass("_", ccUnderscore);
  SetClass("|", ccBar);

  // The hex letters' values; the decimal digits keep 0 here.
  for (int code = 0; code < 128; ++code)
    HexDigitValue[code] =
        CharClass[code] == ccHexLetter ? DigitValueOf(static_cast<char>(code)) : 0;
}

CToken::CToken() : kind(tkNone), value(0), length(0), singleChar(false) {
  std::memset(chText, 0, sizeof chText);
}

// Plus and or tokens: the one character.
void CToken::Scan(CTextInBuffer* input) {
  SetSingleCharText(chText, *input->cursor);
  length = 1;
  input->NextChar();
}

CToken& CToken::operator=(const CToken& source) {
  kind = source.kind;
  value = source.value;
  std::memcpy(chText, source.chText, sizeof chText);
  length = source.length;
  singleChar = source.singleChar;
  return *this;
}

void CWordToken::Scan(CTextInBuffer* input) {
  length = 0;
  if (singleChar) {
    SetSingleCharText(chText, *input->cursor);
    length = 1;
    singleChar = false;
    input->NextChar();
    return;
  }
  for (;;) {
    const char c = *input->cursor;
    const int cls = ClassOf(c);
    if (cls != ccLetter && cls != ccDigit && cls != ccHexLetter && cls != ccUnderscore) break;
    if (length == kMaxTextLength) break;
    chText[length++] = c;
    input->NextChar();
  }
  chText[length] = '\0';
  for (int i = 0; i < length; ++i) {
    if (chText[i] >= 'A' && chText[i] <= 'Z') chText[i] = static_cast<char>(chText[i] - 'A' + 'a');
  }
  LookupKeyword();
}

void CWordToken::LookupKeyword() {
  kind = tkWord;
  const size_t textLength = std::strlen(chText);
  if (textLength < 1 || textLength > kMaxKeywordLength) return;
  if (textLength < kShortestKeyword || textLength > kLongestKeyword) return;
  for (const KeywordEntry& entry : KeywordTable) {
    // Most words differ from every keyword in their first character.
    if (entry.text[0] == chText[0] && std::strcmp(chText, entry.text) == 0) {
      kind = entry.kind;
      return;
    }
  }
}

CNumberToken::CNumberToken() : current('\0'), out(chText), digitCount(0) { kind = tkNumber; }

namespace {

// Appends c to a number's text, keeping room for the terminator.
void AppendTo(CNumberToken& token, char c) {
  if (token.out < token.chText + kMaxTextLength) *token.out++ = c;
  ++token.length;
}

}  // namespace

void CNumberToken::Scan(CTextInBuffer* input) {
  current = *input->cursor;
  out = chText;
  digitCount = 0;
  length = 0;
  kind = tkError;
  unsigned working = 0;

  if (current == '0') {
    const char behind = input->NextChar();
    if (behind == 'x' || behind == 'X') {
      current = input->PutBack();
      ReadHex(input, working);
    } else if (ClassOf(behind) == ccEndOfLine) {
      // A lone 0 at the end of a line; its line end stays current.
      AppendTo(*this, '0');
      digitCount = 1;
      current = behind;
    } else {
      current = input->PutBack();
      ReadDecimal(input, working);
    }
  } else {
    ReadDecimal(input, working);
  }
  *out = '\0';
  // A sign or 0x prefix without a digit behind it, or a literal that runs
  // into a character that cannot follow a number: one diagnostic.
  if (digitCount == 0 || !IsDelimiter(current)) {
    SyntaxError(errInvalidNumber, nullptr);
    return;
  }
  if (static_cast<int32_t>(working) > kMaxLiteral) {
    SyntaxError(errIntegerOutOfRange, nullptr);
    return;
  }
  value = static_cast<int32_t>(working);
  kind = tkNumber;
}

void CNumberToken::ReadHex(CTextInBuffer* input, unsigned& working) {
  AppendTo(*this, current);  // the '0'
  current = input->NextChar();
  AppendTo(*this, current);  // the 'x' or 'X', as typed
  current = input->NextChar();
  while (IsDigitClass(ClassOf(current))) {
    AppendTo(*this, current);
    ++digitCount;
    if (digitCount <= kMaxValueDigits) working = working * 16 + DigitValueOf(current);
    current = input->NextChar();
  }
}

void CNumberToken::ReadDecimal(CTextInBuffer* input, unsigned& working) {
  bool negative = false;
  if (current == '-') {
    AppendTo(*this, current);
    negative = true;
    current = input->NextChar();
  }
  char* const digits = out;
  bool hexadecimal = false;
  while (IsDigitClass(ClassOf(current))) {
    AppendTo(*this, current);
    if (!hexadecimal && ClassOf(current) == ccHexLetter) {
      // A hex letter makes the whole literal hexadecimal: value the digits
      // read so far again in base 16.
      hexadecimal = true;
      working = 0;
      const int valued = digitCount < kMaxValueDigits ? digitCount : kMaxValueDigits;
      for (int i = 0; i < valued; ++i) working = working * 16 + DigitValueOf(digits[i]);
    }
    ++digitCount;
    if (digitCount <= kMaxValueDigits)
      working = working * (hexadecimal ? 16 : 10) + DigitValueOf(current);
    current = input->NextChar();
  }
  if (negative) working = 0u - working;
}

CEOLToken::CEOLToken() { kind = tkEndOfLine; }

void CEOLToken::Scan(CTextInBuffer* input) {
  SetSingleCharText(chText, *input->cursor);
  input->NextChar();
}

void CSpecialToken::Scan(CTextInBuffer* input) {
  const char c = *input->cursor;
  SetSingleCharText(chText, c);
  switch (c) {
    case '!':
      kind = tkBang;
      break;
    case '"':
      kind = tkQuote;
      break;
    case '%':
      kind = tkPercent;
      break;
    case '(':
      kind = tkLeftParen;
      break;
    case ')':
      kind = tkRightParen;
      break;
    case ',':
      kind = tkComma;
      break;
    case ':':
      kind = tkColon;
      break;
    case '=':
      kind = tkEquals;
      break;
    case '[':
      kind = tkLeftBracket;
      break;
    case ']':
      kind = tkRightBracket;
      break;
    default:
      kind = tkError;
      break;  // only the special characters are handed here
  }
  input->NextChar();
  length = 1;
}

CEOFToken::CEOFToken() { kind = tkEndOfFile; }

// The end-of-file character stays current: every later request ends here too.
void CEOFToken::Scan(CTextInBuffer*) {}

CErrorToken::CErrorToken() { kind = tkError; }

void CErrorToken::Scan(CTextInBuffer* input) {
  SetSingleCharText(chText, *input->cursor);
  input->NextChar();
  SyntaxError(errUnrecognizableInput, chText);
}

CPlusToken::CPlusToken() { kind = tkPlus; }

COrToken::COrToken() { kind = tkOr; }
