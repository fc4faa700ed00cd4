// Line-oriented input of every text file the assembler reads. The file is
// read whole; the buffer hands out one line of it at a time, in place,
// character by character. A line end is reported once before the next line
// is loaded, and the end of the file is the character EndOfFileChar.
#pragma once

#include "diagnostics.h"
#include "line_reader.h"

extern int nColumn;

constexpr char EndOfFileChar = 0x7F;

// A TAB reaches on to the next tab stop, one every kTabStop columns.
constexpr int kTabStop = 4;

// The column of a character c that a step has just reached at column.
constexpr int ColumnOf(char c, int column) {
  return c == '\t' ? column + kTabStop - column % kTabStop : column;
}

class CTextInBuffer {
 public:
  // Reads fileName whole; when it cannot be opened, ends the program (code
  // -2: the "can not find file" message and exit -2; any other code:
  // FatalError(code)); when it cannot be read, FatalError(readErrorCode).
  CTextInBuffer(const char* fileName, FatalCode errorCode, FatalCode readErrorCode);
  CTextInBuffer(const char* fileName, FatalCode errorCode)
      : CTextInBuffer(fileName, errorCode, errorCode) {}
  virtual char ReadLine() = 0;
  virtual ~CTextInBuffer();
  CTextInBuffer(const CTextInBuffer&) = delete;
  CTextInBuffer& operator=(const CTextInBuffer&) = delete;

  // Moves to the next character; reports a line end once before the next
  // line is loaded. Inline: it runs for every token of every pass.
  char NextChar() {
    const char c = *cursor;
    if (c == EndOfFileChar) return c;
    if ((c == '\0' || c == '\n' || c == '\r') && !eolDelivered) {
      DeliverLineEnd();
      return c;
    }
    if (eolDelivered) {
      eolDelivered = false;
      ReadLine();
    } else {
      ++nColumn;
      ++cursor;
    }
    nColumn = ColumnOf(*cursor, nColumn);
    return *cursor;
  }
  // What count NextChar calls do when none of the count characters from
  // the cursor on ends the line or the file: the scanners' pointer loops
  // look at them first and then move over them at once.
  char Skip(int count) {
    cursor += count;
    nColumn += count;
    nColumn = ColumnOf(*cursor, nColumn);
    return *cursor;
  }
  // Marks the current line's end as reported. A line of the user's files
  // that was cut after its first 255 characters is reported as too long
  // there, once: at the column where its text ends.
  void DeliverLineEnd() {
    eolDelivered = true;
    if (longLine) ReportLongLine();
  }

  platform::LineReader file;
  char* fileName;
  char* chLine;  // the current line, NUL-terminated inside the file's buffer
  char* cursor;  // the current character: in chLine, or the end-of-file line
  bool eolDelivered;
  // The current line is a whole line of the file: it began at the start of
  // a line and ended at its line end (or at the end of the file), and is no
  // piece of a longer one.
  bool wholeLine = false;
  // Every line lies in a buffer with at least 16 readable bytes behind its
  // end, so a scanner may copy a short token as a block of 16.
  bool padded = false;

 protected:
  bool lastLineCut = false;  // the line read last was cut: its rest is still to come
  bool longLine = false;     // the current line is too long, not yet reported

 private:
  void ReportLongLine();
};

// The longest line of a source or format file; of a longer one these are
// read and the rest up to its line end is passed over.
constexpr size_t kMaxSourceLineLength = 255;
// The longest list line the preprocessor writes, before its line end.
constexpr size_t kMaxListLineLength = 271;

// What a buffer reads. A read error ends the run with the fatal code of
// the kind: -2 the source, -3 a format file, -5 the list file, -7 the
// intermediate code file. The source and a format file that are an output
// of the run end it with the same code when they are opened; the list and
// intermediate code files are outputs of the run read back. Their lines:
// the source and a format file up to kMaxSourceLineLength characters (a
// longer line is reported), the list file up to kMaxListLineLength (a
// longer one, which the preprocessor never writes, arrives in pieces), and
// the intermediate code file whole.
enum class InputKind { kSource, kFormatFile, kListFile, kIcodeFile };

class CSourceBuffer : public CTextInBuffer {
 public:
  // Reads the file (code -2 when it cannot be opened, the kind's code when
  // it cannot be read) and loads its first line.
  explicit CSourceBuffer(const char* fileName, InputKind kind = InputKind::kSource);
  char ReadLine() override;
  ~CSourceBuffer() override;

 private:
  size_t maxLength;   // the longest line read whole
  bool passOverRest;  // a longer line is reported and its rest passed over
};
