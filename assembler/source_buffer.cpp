#include "source_buffer.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include "diagnostics.h"

namespace {

constexpr int kSourceOpenCode = -2;
constexpr int kMaxLineLength = 255;

// The current line once the file is exhausted. Only read, never written.
char endOfFileLine[] = {EndOfFileChar, '\0'};

bool IsLineEnd(char c) { return c == '\0' || c == '\n' || c == '\r'; }

}  // namespace

CTextInBuffer::CTextInBuffer(const char* name, int errorCode)
    : fileName(nullptr), eolDelivered(false) {
  chLine[0] = '\0';
  cursor = chLine;
  // Read and write, so that a file that must exist is never created here.
  // The name is copied only once the file is open: a run that ends here
  // leaves nothing allocated behind.
  file.open(name, std::ios::in | std::ios::out);
  if (!file.is_open()) {
    if (errorCode != kSourceOpenCode) FatalError(errorCode);
    std::fprintf(stderr,
                 "*** Fatal Translator error:can not find file or this file is opened by other "
                 "editor :  %s\n",
                 name);
    std::fflush(stderr);
    EndProgram(kSourceOpenCode);
  }
  const size_t size = std::strlen(name) + 1;
  fileName = new char[size];
  std::memcpy(fileName, name, size);
  nLineNumber = 0;
}

CTextInBuffer::~CTextInBuffer() {
  file.close();
  delete[] fileName;
}

char CTextInBuffer::NextChar() {
  const char c = *cursor;
  if (c == EndOfFileChar) return c;
  if (IsLineEnd(c) && !eolDelivered) {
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

// Undoes one step inside the current line; at the start of a line, or on the
// end-of-file line, there is nothing to step back to.
char CTextInBuffer::PutBack() {
  const std::less<const char*> before;
  if (before(chLine, cursor) && before(cursor, chLine + sizeof chLine)) {
    --nColumn;
    --cursor;
  }
  return *cursor;
}

CSourceBuffer::CSourceBuffer(const char* name) : CTextInBuffer(name, kSourceOpenCode) {
  ReadLine();
}

CSourceBuffer::~CSourceBuffer() = default;

// Loads the next line of at most 255 characters. A longer line is handed out
// in pieces of 255 characters, each piece a line of its own.
char CSourceBuffer::ReadLine() {
  // Once a read has reached the end of the file (or failed), only the
  // end-of-file line remains.
  if (!file.good()) {
    cursor = endOfFileLine;
  } else {
    ++nLineNumber;
    int length = 0;
    for (;;) {
      const int c = file.get();
      if (c == std::char_traits<char>::eof() || c == '\n') break;
      chLine[length++] = static_cast<char>(c);
      if (length == kMaxLineLength) {
        // The line end right behind a full piece belongs to it.
        if (file.peek() == '\n') file.get();
        break;
      }
    }
    chLine[length] = '\0';
    cursor = chLine;
    std::memcpy(listBuffer.chPending, chLine, static_cast<size_t>(length) + 1);
  }
  nColumn = 0;
  return *cursor;
}
