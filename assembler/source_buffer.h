// Line-oriented input of every text file the assembler reads. The buffer
// holds one line and hands it out character by character; a line end is
// reported once before the next line is loaded, and the end of the file is
// the character EndOfFileChar.
#pragma once

#include "diagnostics.h"
#include "text_file.h"

extern int nColumn;

constexpr char EndOfFileChar = 0x7F;

class CTextInBuffer {
 public:
  // Opens fileName; on failure ends the program (code -2: the "can not find
  // file" message and exit -2; any other code: FatalError(code)).
  CTextInBuffer(const char* fileName, FatalCode errorCode);
  virtual char ReadLine() = 0;
  virtual ~CTextInBuffer();
  CTextInBuffer(const CTextInBuffer&) = delete;
  CTextInBuffer& operator=(const CTextInBuffer&) = delete;

  // Moves to the next character; reports a line end once before the next
  // line is loaded. Inline: it runs once for every character of every pass.
  char NextChar() {
    const char c = *cursor;
    if (c == EndOfFileChar) return c;
    if ((c == '\0' || c == '\n' || c == '\r') && !eolDelivered) {
      eolDelivered = true;
      return c;
    }
    if (eolDelivered) {
      eolDelivered = false;
      ReadLine();
    } else {
      ++nColumn;
      ++cursor;
    }
    if (*cursor == '\t') nColumn = nColumn + 4 - nColumn % 4;
    return *cursor;
  }
  char PutBack();

  platform::TextFile file;
  char* fileName;
  char chLine[256];
  char* cursor;  // the current character: in chLine, or the end-of-file line
  bool eolDelivered;
};

// What a buffer reads. A read error ends the run with the fatal code of
// the kind: -2 the source, -3 a format file, -5 the list file, -7 the
// intermediate code file. The source and a format file that are an output
// of the run end it with the same code when they are opened; the list and
// intermediate code files are outputs of the run read back.
enum class InputKind { kSource, kFormatFile, kListFile, kIcodeFile };

class CSourceBuffer : public CTextInBuffer {
 public:
  // Opens the file (code -2 when it cannot be opened) and loads its first
  // line.
  explicit CSourceBuffer(const char* fileName, InputKind kind = InputKind::kSource);
  char ReadLine() override;
  ~CSourceBuffer() override;

 private:
  FatalCode readErrorCode;
};
