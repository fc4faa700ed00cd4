#include "scanner.h"

#include "diagnostics.h"

CTextScanner::CTextScanner(CTextInBuffer* buffer) : input(buffer) { FillCharacterTables(); }

CTextScanner::~CTextScanner() { delete input; }

namespace {

// A blank, a TAB or a slash: a character that SkipBlanksAndComments passes.
inline bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '/'; }

}  // namespace

// The token objects' own Scan is called directly: the class of the first
// character has already told which one it is.
CToken* CTextScanner::GetToken() {
  // Most tokens stand behind no blank or behind one or two spaces: only
  // longer runs, TABs and comments need the whole skip.
  char* const at = input->cursor;
  const char first = *at;
  if (first == ' ' && !IsSkipped(at[1])) {
    input->cursor = at + 1;
    ++nColumn;
  } else if (first == ' ' && at[1] == ' ' && !IsSkipped(at[2])) {
    input->cursor = at + 2;
    nColumn += 2;
  } else if (IsSkipped(first)) {
    SkipBlanksAndComments();
  }
  switch (ClassOf(*input->cursor)) {
    case ccLetter:
    case ccHexLetter:
      wordToken.CWordToken::Scan(input);
      return &wordToken;
    case ccDigit:
    case ccMinus:
      numberToken.CNumberToken::Scan(input);
      return &numberToken;
    case ccSpecial:
      specialToken.CSpecialToken::Scan(input);
      return &specialToken;
    case ccEndOfLine:
      eolToken.CEOLToken::Scan(input);
      return &eolToken;
    case ccEndOfFile:
      return &eofToken;  // its scan does nothing
    case ccPlus:
      plusToken.CToken::Scan(input);
      return &plusToken;
    case ccBar:
      orToken.CToken::Scan(input);
      return &orToken;
    default:  // star, underscore, other
      errorToken.CErrorToken::Scan(input);
      return &errorToken;
  }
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

namespace {

// The characters at which a line comment stops: the line ends and the end
// of the file.
struct CommentStops {
  bool stop[256];
  constexpr CommentStops() : stop() {
    stop[0] = stop[static_cast<unsigned char>('\n')] = stop[static_cast<unsigned char>('\r')] =
        true;
    stop[static_cast<unsigned char>(EndOfFileChar)] = true;
  }
};
constexpr CommentStops kCommentStops;

// The column of the character after a step from column onto c.
inline int StepColumn(int column, char c) { return ColumnOf(c, column + 1); }

}  // namespace

void CTextScanner::SkipBlanksAndComments() {
  for (;;) {
    // A run of blanks: blanks never end a line, so the run is passed in one
    // loop, the column following every step.
    char* p = input->cursor;
    if (*p == ' ' || *p == '\t') {
      int column = nColumn;
      do {
        ++p;
        column = StepColumn(column, *p);
      } while (*p == ' ' || *p == '\t');
      input->cursor = p;
      nColumn = column;
    }
    if (*p != '/') return;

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
      p = input->cursor;
      int column = nColumn;
      while (!kCommentStops.stop[static_cast<unsigned char>(*p)]) {
        ++p;
        column = StepColumn(column, *p);
      }
      input->cursor = p;
      nColumn = column;
    }
    // Any other character: the slash alone is dropped.
    if (*input->cursor == EndOfFileChar) SyntaxError(errUnexpectedEndOfFile, nullptr);
  }
}

namespace {

struct PlainCharacters {
  bool plain[256];
  constexpr PlainCharacters() : plain() {
    for (int c = 0; c < 256; ++c)
      plain[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == ' ' || c == ',' || c == '"' || c == '+' || c == '|' || c == '-';
  }
};
constexpr PlainCharacters kPlain;

}  // namespace

bool CTextScanner::SkipPlainRestOfLine() {
  if (input->eolDelivered) return false;
  char* p = input->cursor;
  while (kPlain.plain[static_cast<unsigned char>(*p)]) ++p;
  // A CR, a NUL, a TAB or a character of its own inside the line: the
  // tokens are read one by one.
  if (*p != '\0') return false;
  nColumn += static_cast<int>(p - input->cursor);  // no TAB among them
  input->cursor = p;
  return true;
}
