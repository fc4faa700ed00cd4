#include "tokens.h"

#include <cstdint>
#include <cstring>

#include "diagnostics.h"
#include "number_text.h"
#include "source_buffer.h"

static_assert(kCharacterClasses.of[static_cast<unsigned char>(EndOfFileChar)] == ccEndOfFile,
              "the end-of-file character has a class of its own");

constexpr KeywordEntry KeywordTable[14] = {
    {"org", tkOrg},     {"end", tkEnd},       {"format", tkFormat},   {"default", tkDefault},
    {"width", tkWidth}, {"const", tkWidth},   {"define", tkDefine},   {"ifdef", tkIfdef},
    {"else", tkElse},   {"endif", tkEndif},   {"include", tkInclude}, {"filler", tkFiller},
    {"file", tkFile},   {"ifndef", tkIfndef},
};

namespace {

constexpr int kMaxTextLength = 255;  // chText holds 255 characters and the terminator
// A text of up to this many characters is copied as a whole block of them:
// a padded input has that many bytes readable behind any line.
constexpr int kShortCopy = 16;
constexpr int32_t kMaxLiteral = 0x0FFFFFFF;

// Constant tables over all 256 byte values, made from kCharacterClasses,
// so that the pointer loops classify a character with one load and no
// range test.
constexpr unsigned kWordCharacter = 1;
constexpr unsigned kCapital = 2;

struct ByteTables {
  // kWordCharacter for the characters of a word (classes 0, 1, 8 and 11),
  // with kCapital for A to Z
  unsigned char wordFlags[256];
  char lower[256];  // A to Z lower-cased, every other byte as it is
  constexpr ByteTables() : wordFlags(), lower() {
    for (int c = 0; c < 256; ++c) {
      const int cls = kCharacterClasses.of[c];
      const bool inWord =
          cls == ccLetter || cls == ccDigit || cls == ccHexLetter || cls == ccUnderscore;
      const bool capital = c >= 'A' && c <= 'Z';
      lower[c] = static_cast<char>(capital ? c - 'A' + 'a' : c);
      wordFlags[c] =
          static_cast<unsigned char>((inWord ? kWordCharacter : 0) | (capital ? kCapital : 0));
    }
  }
};
constexpr ByteTables kBytes;
static_assert(kBytes.wordFlags[static_cast<unsigned char>('Q')] == (kWordCharacter | kCapital) &&
                  kBytes.wordFlags[static_cast<unsigned char>('_')] == kWordCharacter &&
                  kBytes.wordFlags[static_cast<unsigned char>('-')] == 0,
              "A to Z are the capitals among the characters of a word");

inline char LowerCase(char c) { return kBytes.lower[static_cast<unsigned char>(c)]; }

// Characters that may stand right behind a number literal: classes 2
// (special), 3 (slash), 4 (blank), 5 (end of line) and 6 (end of file).
struct Delimiters {
  bool is[256];
  constexpr Delimiters() : is() {
    for (int c = 0; c < 256; ++c) {
      const int cls = kCharacterClasses.of[c];
      is[c] = cls == ccSpecial || cls == ccSlash || cls == ccBlank || cls == ccEndOfLine ||
              cls == ccEndOfFile;
    }
  }
};
constexpr Delimiters kDelimiters;

inline bool IsDelimiter(char c) { return kDelimiters.is[static_cast<unsigned char>(c)]; }

void SetSingleCharText(char* text, char c) {
  text[0] = c;
  text[1] = '\0';
}

// KeywordTable as a hash table made from it at compile time: each keyword's
// text packed into one word (character i in bits 8i to 8i + 7, as
// platform::LoadEight loads them), put at the slot that a multiplier gives,
// one chosen so that no two keywords share a slot. A word is then compared
// with one keyword, the only one it could equal; where the table held a
// text twice, the first entry would be the one kept, as a search in table
// order finds it.
constexpr size_t kLongestPacked = 7;  // with the length's mask below 64 bits
constexpr int kKeywordSlotBits = 6;
constexpr size_t kKeywordSlots = size_t{1} << kKeywordSlotBits;

constexpr uint64_t PackedText(const char* text, size_t length) {
  uint64_t word = 0;
  for (size_t i = 0; i < length; ++i)
    word |= uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  return word;
}

constexpr size_t KeywordSlot(uint64_t packed, uint64_t multiplier) {
  return static_cast<size_t>((packed * multiplier) >> (64 - kKeywordSlotBits));
}

struct KeywordHash {
  uint64_t multiplier;
  unsigned lengths;              // bit n set when a keyword has n characters
  uint64_t text[kKeywordSlots];  // 0 in a free slot: no word packs to 0
  int kind[kKeywordSlots];
  constexpr KeywordHash() : multiplier(0x9E3779B97F4A7C15ull), lengths(0), text(), kind() {
    while (!TryFill())
      multiplier = (multiplier * 6364136223846793005ull + 1442695040888963407ull) | 1;
  }

 private:
  constexpr bool TryFill() {
    for (size_t slot = 0; slot < kKeywordSlots; ++slot) text[slot] = 0;
    for (const KeywordEntry& entry : KeywordTable) {
      size_t length = 0;
      while (entry.text[length] != '\0') ++length;
      if (length == 0 || length > kLongestPacked) throw "every keyword packs into one word";
      lengths |= 1u << length;
      const uint64_t packed = PackedText(entry.text, length);
      const size_t slot = KeywordSlot(packed, multiplier);
      if (text[slot] == packed) continue;  // a later entry of the same text
      if (text[slot] != 0) return false;
      text[slot] = packed;
      kind[slot] = entry.kind;
    }
    return true;
  }
};
constexpr KeywordHash kKeywords;

// The kind of the first keyword of KeywordTable equal to the text of that
// length, or tkWord. text has at least eight readable bytes.
inline int KeywordKind(const char* text, size_t length) {
  if (length > kLongestPacked || (kKeywords.lengths >> length & 1) == 0) return tkWord;
  const uint64_t word = platform::LoadEight(text) & ((uint64_t{1} << (8 * length)) - 1);
  const size_t slot = KeywordSlot(word, kKeywords.multiplier);
  return kKeywords.text[slot] == word ? kKeywords.kind[slot] : tkWord;
}

}  // namespace

void FillCharacterTables() {
  for (int code = 0; code < 128; ++code) CharClass[code] = kCharacterClasses.of[code];
  // The hex letters' values; the decimal digits keep 0 here.
  for (int code = 0; code < 128; ++code)
    HexDigitValue[code] =
        CharClass[code] == ccHexLetter ? platform::DigitValueOf(static_cast<char>(code)) : 0;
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
  // Letters, digits, hex letters and '_' never end a line: the word is
  // found, copied straight from the line, and lower-cased where it holds a
  // capital letter.
  const char* const start = input->cursor;
  const char* p = start;
  unsigned seen = 0;
  while (const unsigned flags = kBytes.wordFlags[static_cast<unsigned char>(*p)]) {
    seen |= flags;
    ++p;
  }
  const int n = p - start < kMaxTextLength ? static_cast<int>(p - start) : kMaxTextLength;
  if (n <= kShortCopy && input->padded)
    std::memcpy(chText, start, kShortCopy);  // the bytes behind the word are overwritten below
  else
    std::memcpy(chText, start, static_cast<size_t>(n));
  if (seen & kCapital)
    for (int i = 0; i < n; ++i) chText[i] = LowerCase(chText[i]);
  chText[n] = '\0';
  length = n;
  input->Skip(n);
  kind = KeywordKind(chText, static_cast<size_t>(n));
}

CNumberToken::CNumberToken() : current('\0'), out(chText), digitCount(0) { kind = tkNumber; }

namespace {

// The literal from start to end becomes the token's text (as far as it has
// room: a literal of the source has at most 255 characters) and its
// length, and the input moves behind it in one step: none of its
// characters ends a line.
inline void TakeLiteral(CNumberToken& token, CTextInBuffer* input, const char* start,
                        const char* end) {
  const int count = static_cast<int>(end - start);
  const int copied = count < kMaxTextLength ? count : kMaxTextLength;
  if (copied <= kShortCopy && input->padded)
    std::memcpy(token.chText, start, kShortCopy);  // the bytes behind it are overwritten later
  else
    std::memcpy(token.chText, start, static_cast<size_t>(copied));
  token.out = token.chText + copied;
  token.length = count;
  token.current = input->Skip(count);
}

// The value of a run of digits (and hex letters) from p to end in base
// Base, every digit counted; a value above 2^32 - 1 stops at kTooLarge,
// which no literal may reach.
constexpr int64_t kTooLarge = int64_t{1} << 32;
template <unsigned Base>
inline int64_t ValueOfDigits(const char* p, const char* end) {
  int64_t v = 0;
  for (; p < end && v < kTooLarge; ++p) v = v * Base + LiteralDigitValue(*p);
  return v < kTooLarge ? v : kTooLarge;
}

// The characters of a literal's digits: classes 1 (digit) and 8 (hex letter).
inline bool IsLiteralDigit(char c) {
  const int cls = ClassOf(c);
  return cls == ccDigit || cls == ccHexLetter;
}

// A literal's value, sign included, from -2^31 to 0x0FFFFFFF or from
// 0x80000000 to 2^32 - 1, the last read as the negative -2^31 to -1.
inline bool InLiteralRange(int64_t v) {
  return v >= INT32_MIN && v < kTooLarge &&
         static_cast<int32_t>(static_cast<uint32_t>(v)) <= kMaxLiteral;
}

}  // namespace

// 0x or 0X and the digits behind it.
void CNumberToken::ReadHex(CTextInBuffer* input, int64_t& working) {
  const char* const start = input->cursor;
  const char* const digits = start + 2;
  const char* p = digits;
  while (IsLiteralDigit(*p)) ++p;
  working = ValueOfDigits<16>(digits, p);
  digitCount = static_cast<int>(p - digits);
  TakeLiteral(*this, input, start, p);
}

// An optional '-' and the digits behind it. A hex letter anywhere among
// them makes the whole literal hexadecimal, from its first digit on.
void CNumberToken::ReadDecimal(CTextInBuffer* input, int64_t& working) {
  const char* const start = input->cursor;
  const bool negative = *start == '-';
  const char* const digits = negative ? start + 1 : start;
  const char* p = digits;
  bool hexLetter = false;
  for (; IsLiteralDigit(*p); ++p) hexLetter |= ClassOf(*p) == ccHexLetter;
  const int64_t v = hexLetter ? ValueOfDigits<16>(digits, p) : ValueOfDigits<10>(digits, p);
  working = negative ? -v : v;
  digitCount = static_cast<int>(p - digits);
  TakeLiteral(*this, input, start, p);
}

// The common literal, found and valued eight characters at a time: at most
// eight digits, after an optional '-' or a 0x prefix, followed by a
// delimiter, within range; in a padded input, and none of the cases of a
// leading 0 that the steps treat apart. True when the token is scanned.
// The digit words count the same digit values as HexDigitValue (the tests
// compare them with the digit table). It exists because number literals
// are a large share of the tokens and the steps read them a character at a
// time (bench/README.md).
bool CNumberToken::ScanShortLiteral(CTextInBuffer* input) {
  const char* const start = input->cursor;
  const char first = start[0];
  const char behind = start[1];
  const bool hex = first == '0' && (behind == 'x' || behind == 'X');
  if (first == '0' && !hex && (ClassOf(behind) == ccEndOfLine || behind == '\t')) return false;
  const char* const digits = hex ? start + 2 : first == '-' ? start + 1 : start;
  const uint64_t word = platform::LoadEight(digits);
  const int count = platform::LeadingMarked(platform::HexDigitBytes(word));
  const char stop = digits[count];
  if (count == 0 || !IsDelimiter(stop)) return false;  // a delimiter is no digit
  unsigned v = !hex && platform::LeadingMarked(platform::DecimalDigitBytes(word)) >= count
                   ? platform::DecimalValueOfFirst(word, count)
                   : platform::HexValueOfFirst(word, count);
  if (first == '-') {
    if (v > 0x80000000u) return false;  // below -2^31: the full scan reports it
    v = 0u - v;
  }
  if (static_cast<int32_t>(v) > kMaxLiteral) return false;
  const int literal = static_cast<int>(digits + count - start);  // at most 10
  std::memcpy(chText, start, kShortCopy);
  chText[literal] = '\0';
  out = chText + literal;
  length = literal;
  digitCount = count;
  current = input->Skip(literal);
  value = static_cast<int32_t>(v);
  kind = tkNumber;
  return true;
}

void CNumberToken::Scan(CTextInBuffer* input) {
  if (input->padded && ScanShortLiteral(input)) return;
  current = *input->cursor;
  out = chText;
  digitCount = 0;
  length = 0;
  kind = tkError;
  int64_t working = 0;

  // The character behind the first is still in the line: the first is no
  // line end.
  const char first = current;
  const char behind = input->cursor[1];
  if (first == '0' && (behind == 'x' || behind == 'X')) {
    ReadHex(input, working);
  } else if (first == '0' && ClassOf(behind) == ccEndOfLine) {
    // A lone 0 at the end of a line; its line end stays current.
    *out++ = '0';
    length = 1;
    digitCount = 1;
    current = input->Skip(1);
  } else {
    ReadDecimal(input, working);
    // A leading 0 is read by looking at the character behind it and stepping
    // back, and the step back does not undo the move onto a TAB: a TAB right
    // behind the 0 ends up one tab stop further on.
    if (first == '0' && behind == '\t') nColumn += 4;
  }
  *out = '\0';
  // A sign or 0x prefix without a digit behind it, or a literal that runs
  // into a character that cannot follow a number: one diagnostic.
  if (digitCount == 0 || !IsDelimiter(current)) {
    SyntaxError(errInvalidNumber, nullptr);
    return;
  }
  if (!InLiteralRange(working)) {
    SyntaxError(errIntegerOutOfRange, nullptr);
    return;
  }
  value = static_cast<int32_t>(static_cast<uint32_t>(working));
  kind = tkNumber;
}

CEOLToken::CEOLToken() { kind = tkEndOfLine; }

void CEOLToken::Scan(CTextInBuffer* input) {
  SetSingleCharText(chText, *input->cursor);
  // What NextChar does on a line end: report it once, then load the next
  // line.
  if (input->eolDelivered)
    input->NextChar();
  else
    input->DeliverLineEnd();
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
