#include "line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "scratch_dir.h"
#include "test_files.h"

namespace {

using Strings = std::vector<std::string>;

// A file read whole (Load) or through a window: the two stores of the
// reader, which must hand out the same text.
enum class Store { kWhole, kWindow };
const Store kStores[] = {Store::kWhole, Store::kWindow};
const char* Name(Store store) { return store == Store::kWhole ? "whole" : "window"; }

class TestReader {
 public:
  TestReader(Store store, const std::string& path) {
    if (store == Store::kWindow) {
      window_ = std::make_unique<platform::WindowReader>(path.c_str());
    } else {
      whole_ = std::make_unique<platform::LineReader>();
      status_ = whole_->Load(path.c_str());
    }
  }
  platform::LineReader& operator*() { return whole_ ? *whole_ : *window_; }
  platform::LineReader* operator->() { return &**this; }
  platform::LineReader::Status status() const { return status_; }

 private:
  std::unique_ptr<platform::LineReader> whole_;
  std::unique_ptr<platform::WindowReader> window_;
  platform::LineReader::Status status_ = platform::LineReader::kLoaded;
};

// Every line up to the first empty one at the end of the file, each as its
// text and how it ended: '.' a line end, '+' a piece, '$' the end of file.
Strings Lines(platform::LineReader& input, size_t maxLength) {
  Strings lines;
  for (int i = 0; i < 1000000; ++i) {
    const platform::LineReader::Line line = input.NextLine(maxLength);
    EXPECT_EQ(line.text[line.length], '\0');
    const char end = line.end == platform::LineReader::kLineEnd ? '.'
                     : line.end == platform::LineReader::kPiece ? '+'
                                                                : '$';
    lines.push_back(std::string(line.text, line.length) + end);
    if (line.end == platform::LineReader::kEndOfFile) break;
  }
  return lines;
}

// Each piece with a '!' in front when it belongs to a long line (marked)
// or with the rest of its line passed over.
Strings Pieces(platform::LineReader& in, size_t maxLength,
               platform::LineReader::LongLine longLine = platform::LineReader::kRestInPieces,
               bool marked = false) {
  Strings pieces;
  int length = 0;
  while (const char* piece = in.NextPiece(maxLength, &length, longLine)) {
    EXPECT_EQ(piece[length], '\0');
    const std::string text(piece, static_cast<size_t>(length));
    pieces.push_back(marked && in.InLongLine() ? "!" + text : text);
  }
  EXPECT_FALSE(in.ReadFailed());
  return pieces;
}

// The text as a text-mode stream reads it: every CR LF pair as '\n'.
std::string Translated(std::string text) {
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
  return text;
}

// The pieces of fgets with room for maxLength characters, of a text whose
// line ends are single '\n's.
Strings PiecesOfText(const std::string& text, size_t maxLength) {
  Strings pieces;
  for (size_t at = 0; at < text.size();) {
    const size_t lf = text.find('\n', at);
    const size_t take = lf != std::string::npos && lf - at < maxLength ? lf - at + 1 : maxLength;
    pieces.push_back(text.substr(at, take));
    at += pieces.back().size();
  }
  return pieces;
}

// The reference of NextPiece.
Strings ExpectedPieces(const std::string& raw, size_t maxLength) {
  return PiecesOfText(Translated(raw), maxLength);
}

// The reference of NextPiece with the rest of a long line passed over, and
// of InLongLine with either rule: a line of more than maxLength characters
// before its line end marks its pieces with '!'.
Strings ExpectedLinePieces(const std::string& raw, size_t maxLength,
                           platform::LineReader::LongLine longLine) {
  const std::string text = Translated(raw);
  Strings pieces;
  for (size_t at = 0; at < text.size();) {
    const size_t lf = text.find('\n', at);
    const size_t end = lf != std::string::npos ? lf + 1 : text.size();
    const bool isLong = end - at - (lf != std::string::npos ? 1 : 0) > maxLength;
    const std::string mark = isLong ? "!" : "";
    for (const std::string& piece : PiecesOfText(text.substr(at, end - at), maxLength)) {
      pieces.push_back(mark + piece);
      if (longLine == platform::LineReader::kRestPassedOver) break;
    }
    at = end;
  }
  return pieces;
}

// The reference of NextLine: lines cut after maxLength characters, a line
// end right behind a full piece taken with it.
Strings ExpectedLines(const std::string& raw, size_t maxLength) {
  const std::string text = Translated(raw);
  Strings lines;
  size_t at = 0;
  for (;;) {
    const size_t lf = text.find('\n', at);
    const size_t rest = (lf != std::string::npos ? lf : text.size()) - at;
    if (rest > maxLength) {
      lines.push_back(text.substr(at, maxLength) + '+');
      at += maxLength;
    } else if (lf != std::string::npos) {
      lines.push_back(text.substr(at, rest) + '.');
      at = lf + 1;
    } else {
      lines.push_back(text.substr(at) + '$');
      return lines;
    }
  }
}

TEST(LineReader, LinesEndAtCrLfAndLfAndKeepALoneCr) {
  struct Case {
    const char* name;
    std::string raw;
    size_t maxLength;
    Strings lines;
  };
  const Case cases[] = {
      {"empty file", "", 8, {"$"}},
      {"LF and CR LF alike", "a\r\nb\nc", 8, {"a.", "b.", "c$"}},
      {"last line end gives an empty last line", "a\n", 8, {"a.", "$"}},
      {"a lone CR is a character", "a\rb\r\r\n\r", 8, {"a\rb\r.", "\r$"}},
      {"a NUL is a character", std::string("a\0b\n", 4), 8, {std::string("a\0b.", 4), "$"}},
      {"pieces of a long line", "abcdefgh\n", 3, {"abc+", "def+", "gh.", "$"}},
      {"a line end right behind a full piece", "abc\ndef\r\nx", 3, {"abc.", "def.", "x$"}},
      {"a full piece at the end of the file", "abcdef", 3, {"abc+", "def$"}},
      {"a CR behind a full piece without LF", "abc\rd", 3, {"abc+", "\rd$"}},
      {"a LF behind a CR behind a full piece", "abc\r\n", 2, {"ab+", "c.", "$"}},
      {"nine characters at the end", "012345678", 9, {"012345678$"}},
      {"ten characters", "0123456789\n", 9, {"012345678+", "9.", "$"}},
  };
  ScratchDir dir;
  for (Store store : kStores) {
    for (const Case& c : cases) {
      WriteFile(dir.path("in.txt"), c.raw);
      TestReader input(store, dir.path("in.txt"));
      ASSERT_EQ(input.status(), platform::LineReader::kLoaded) << c.name;
      EXPECT_EQ(Lines(*input, c.maxLength), c.lines) << c.name << " " << Name(store);
      EXPECT_EQ(ExpectedLines(c.raw, c.maxLength), c.lines) << c.name;
      EXPECT_TRUE(input->AtEnd()) << c.name;
      // Every later line is empty and at the end of the file.
      const platform::LineReader::Line after = input->NextLine(c.maxLength);
      EXPECT_EQ(after.length, 0u) << c.name;
      EXPECT_EQ(after.end, platform::LineReader::kEndOfFile) << c.name;
    }
  }
}

TEST(LineReader, PiecesKeepTheirLineEnd) {
  struct Case {
    std::string raw;
    size_t maxLength;
    Strings pieces;
  } cases[] = {
      {"ab\r\ncd\n", 99, {"ab\n", "cd\n"}},
      {"a\nb\n", 99, {"a\n", "b\n"}},
      {"no line end", 99, {"no line end"}},
      {"a\rb\r\r\n\r", 99, {"a\rb\r\n", "\r"}},  // a lone CR stays a character
      {"x\r", 99, {"x\r"}},
      {"\r", 99, {"\r"}},
      {"abcdefgh\r\n", 8, {"abcdefgh", "\n"}},  // the CR LF behind the limit
      {"abcdefg\r\n", 8, {"abcdefg\n"}},        // the CR LF as the last character
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"0123456789abc\r\nxy\r\nz", 9, {"012345678", "9abc\n", "xy\n", "z"}},
      {std::string("a\0b\n\0\n", 6), 99, {std::string("a\0b\n", 4), std::string("\0\n", 2)}},
      {"\xff\x80\n\x7f", 99, {"\xff\x80\n", "\x7f"}},
      {"\n\r\n\n", 1, {"\n", "\n", "\n"}},
      {"", 99, {}},
  };
  ScratchDir dir;
  const std::string path = dir.path("in.txt");
  for (Store store : kStores) {
    for (const Case& c : cases) {
      WriteFile(path, c.raw);
      TestReader in(store, path);
      EXPECT_EQ(Pieces(*in, c.maxLength), c.pieces) << c.raw << " " << Name(store);
      EXPECT_EQ(ExpectedPieces(c.raw, c.maxLength), c.pieces) << c.raw;
    }
  }
}

// A full piece without its line end is all that is read of its line; the
// line end right behind it is passed over too. '!' marks a long line.
TEST(LineReader, TheRestOfALongLineIsPassedOver) {
  const auto kPassedOver = platform::LineReader::kRestPassedOver;
  const auto kInPieces = platform::LineReader::kRestInPieces;
  struct Case {
    std::string raw;
    size_t maxLength;
    platform::LineReader::LongLine longLine;
    Strings pieces;
  } cases[] = {
      {"abc\ndefg\nhijkl\nx", 4, kPassedOver, {"abc\n", "defg", "!hijk", "x"}},
      {"abc\r\ndefg\r\nhijkl\r\nx\r\n", 4, kPassedOver, {"abc\n", "defg", "!hijk", "x\n"}},
      // The rest may span several refills and hold CR LF pairs' halves.
      {"abcd\r\r\r\n\nnext", 4, kPassedOver, {"!abcd", "\n", "next"}},
      {"abcd\r", 4, kPassedOver, {"!abcd"}},  // a lone CR is a character
      {"abcd", 4, kPassedOver, {"abcd"}},
      {"abcde", 4, kPassedOver, {"!abcd"}},
      {"\n\n", 1, kPassedOver, {"\n", "\n"}},
      {"ab\ncd\n", 1, kPassedOver, {"!a", "!c"}},
      // In pieces, every piece of a long line is marked, its line end too.
      {"abcdefghij\nabcd\r\nab\n", 4, kInPieces, {"!abcd", "!efgh", "!ij\n", "abcd", "\n", "ab\n"}},
      {"abcdefgh\n", 4, kInPieces, {"!abcd", "!efgh", "!\n"}},
  };
  ScratchDir dir;
  const std::string path = dir.path("in.txt");
  for (Store store : kStores) {
    for (const Case& c : cases) {
      WriteFile(path, c.raw);
      TestReader in(store, path);
      EXPECT_EQ(Pieces(*in, c.maxLength, c.longLine, true), c.pieces)
          << c.raw << " " << Name(store);
      EXPECT_EQ(ExpectedLinePieces(c.raw, c.maxLength, c.longLine), c.pieces) << c.raw;
    }
  }
}

// Long lines, CR LF pairs and lone CRs on every side of the window's
// refills, read with the lengths the programs use: the pieces and lines of
// a text-mode stream.
TEST(LineReader, TheSameTextAcrossRefillsOfTheWindow) {
  ScratchDir dir;
  const std::string path = dir.path("big.txt");
  std::string raw;
  for (int i = 0; raw.size() < 200000; ++i) {
    raw += std::string(static_cast<size_t>(i * 37 % 12000), static_cast<char>('a' + i % 26));
    raw += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r";
    if (i % 7 == 0) raw += std::string("\0\x90", 2);
  }
  for (size_t at : {16383u, 65535u, 65536u, 131071u}) {
    std::string near_end = raw;
    near_end.insert(at - 1, "\r\n");
    WriteFile(path, near_end);
    for (size_t max_length : {9u, 99u, 255u, 1023u, 9999u}) {
      for (Store store : kStores) {
        TestReader pieces(store, path);
        EXPECT_EQ(Pieces(*pieces, max_length), ExpectedPieces(near_end, max_length))
            << at << " " << max_length << " " << Name(store);
        for (const auto long_line :
             {platform::LineReader::kRestInPieces, platform::LineReader::kRestPassedOver}) {
          TestReader marked(store, path);
          EXPECT_EQ(Pieces(*marked, max_length, long_line, true),
                    ExpectedLinePieces(near_end, max_length, long_line))
              << at << " " << max_length << " " << long_line << " " << Name(store);
        }
        TestReader lines(store, path);
        EXPECT_EQ(Lines(*lines, max_length), ExpectedLines(near_end, max_length))
            << at << " " << max_length << " " << Name(store);
      }
    }
  }
}

// A file that fills the window exactly, with and without a last line end.
TEST(LineReader, AFileOfTheWindowsSize) {
  ScratchDir dir;
  const std::string path = dir.path("full.txt");
  for (size_t size : {size_t{1} << 16, size_t{1} << 17}) {
    for (const char* last : {"\r\n", "\n", "xy"}) {
      std::string raw;
      while (raw.size() < size - 2) raw += std::string(97, 'z') + "\r\n";
      raw.resize(size - std::strlen(last));
      raw += last;
      ASSERT_EQ(raw.size(), size);
      WriteFile(path, raw);
      for (Store store : kStores) {
        TestReader in(store, path);
        EXPECT_EQ(Pieces(*in, 99), ExpectedPieces(raw, 99)) << size << " " << Name(store);
      }
    }
  }
}

TEST(LineReader, AFullPieceOfALongLineIsTerminatedOnlyUntilTheNextLine) {
  ScratchDir dir;
  WriteFile(dir.path("in.txt"), "abcdef\n");
  for (Store store : kStores) {
    TestReader input(store, dir.path("in.txt"));
    EXPECT_STREQ(input->NextLine(4).text, "abcd");
    EXPECT_STREQ(input->NextLine(4).text, "ef");  // the 'e' under the terminator is back
  }
}

TEST(LineReader, APieceChangedInPlaceLeavesTheNextOneWhole) {
  ScratchDir dir;
  WriteFile(dir.path("two.txt"), "first\nsecond\n");
  for (Store store : kStores) {
    TestReader in(store, dir.path("two.txt"));
    int length = 0;
    char* first = in->NextPiece(99, &length);
    ASSERT_NE(first, nullptr);
    first[0] = '\0';
    EXPECT_STREQ(in->NextPiece(99, &length), "second\n");
    EXPECT_EQ(in->NextPiece(99, &length), nullptr);
  }
}

// Behind the last line of a loaded file lie kPadding readable zero bytes,
// also when its buffer held a longer file before.
TEST(LineReader, TheLastLineOfALoadedFileIsPadded) {
  ScratchDir dir;
  WriteFile(dir.path("long.txt"), std::string(100000, 'x'));
  WriteFile(dir.path("short.txt"), "a\nbc");
  for (int round = 0; round < 2; ++round) {
    {
      platform::LineReader earlier;
      ASSERT_EQ(earlier.Load(dir.path("long.txt").c_str()), platform::LineReader::kLoaded);
    }
    platform::LineReader input;
    ASSERT_EQ(input.Load(dir.path("short.txt").c_str()), platform::LineReader::kLoaded);
    input.NextLine(255);
    const platform::LineReader::Line last = input.NextLine(255);
    ASSERT_EQ(std::string(last.text, last.length), "bc");
    for (size_t i = 0; i <= platform::LineReader::kPadding; ++i)
      EXPECT_EQ(last.text[last.length + i], '\0') << i;
  }
}

// Files read one after the other and side by side, as the passes read
// them, each with its own text whichever buffer it is given.
TEST(LineReader, FilesReadInTurnKeepTheirOwnText) {
  ScratchDir dir;
  const size_t sizes[] = {70000, 5, 300000, 1000, 150000, 0, 70000};
  std::vector<std::string> texts;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    texts.push_back(std::string(sizes[i], static_cast<char>('a' + i)));
    WriteFile(dir.path(std::to_string(i)), texts.back());
  }
  std::vector<std::unique_ptr<platform::LineReader>> open;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i % 3 == 2) open.clear();  // the readers before go, and leave their buffers
    open.push_back(std::make_unique<platform::LineReader>());
    ASSERT_EQ(open.back()->Load(dir.path(std::to_string(i)).c_str()),
              platform::LineReader::kLoaded);
    const platform::LineReader::Line line = open.back()->NextLine(1 << 20);
    EXPECT_EQ(std::string(line.text, line.length), texts[i]) << i;
  }
  // A reader loaded again reads its new file.
  platform::LineReader again;
  for (size_t i : {2u, 1u, 4u}) {
    ASSERT_EQ(again.Load(dir.path(std::to_string(i)).c_str()), platform::LineReader::kLoaded);
    const platform::LineReader::Line line = again.NextLine(1 << 20);
    EXPECT_EQ(std::string(line.text, line.length), texts[i]) << i;
  }
}

// A released buffer serves the next file; the reader it came from reads
// only empty lines at the end of its file, and keeps the file open.
TEST(LineReader, AReleasedBufferServesTheNextFile) {
  ScratchDir dir;
  WriteFile(dir.path("first.txt"), std::string(200000, 'f') + "\nlast");
  WriteFile(dir.path("second.txt"), "s\r\n" + std::string(100000, 's'));
  platform::LineReader first;
  ASSERT_EQ(first.Load(dir.path("first.txt").c_str()), platform::LineReader::kLoaded);
  EXPECT_EQ(first.NextLine(1 << 20).length, 200000u);
  first.Release();
  EXPECT_TRUE(first.AtEnd());
  EXPECT_GE(first.Descriptor(), 0);
  for (int i = 0; i < 2; ++i) {
    const platform::LineReader::Line after = first.NextLine(255);
    EXPECT_EQ(after.end, platform::LineReader::kEndOfFile);
    EXPECT_EQ(after.length, 0u);
  }
  platform::LineReader second;
  ASSERT_EQ(second.Load(dir.path("second.txt").c_str()), platform::LineReader::kLoaded);
  EXPECT_EQ(Lines(second, 1 << 20), (Strings{"s.", std::string(100000, 's') + "$"}));
  first.Release();  // once more: nothing left to give
  EXPECT_EQ(first.NextLine(255).end, platform::LineReader::kEndOfFile);
}

TEST(LineReader, MissingFilesAndDirectories) {
  ScratchDir dir;
  platform::LineReader input;
  EXPECT_EQ(input.Load(dir.path("absent").c_str()), platform::LineReader::kCannotOpen);
  EXPECT_EQ(input.Load(dir.root().c_str()), platform::LineReader::kCannotOpen);
  EXPECT_EQ(input.NextLine(8).end, platform::LineReader::kEndOfFile);

  platform::WindowReader missing(dir.path("absent").c_str());
  int length = 0;
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.NextPiece(99, &length), nullptr);
  EXPECT_FALSE(missing.ReadFailed());

  // A directory opens through a window, but no read of it succeeds: the
  // reader learns that it met no end of file.
  platform::WindowReader folder(dir.root().c_str());
  ASSERT_TRUE(folder.IsOpen());
  EXPECT_EQ(folder.NextPiece(99, &length), nullptr);
  EXPECT_TRUE(folder.ReadFailed());
}

// Reading address 0 of the process's own memory fails with an I/O error.
TEST(LineReader, AReadErrorIsNoEndOfFile) {
  platform::LineReader input;
  EXPECT_EQ(input.Load("/proc/self/mem"), platform::LineReader::kReadError);
  EXPECT_EQ(input.Descriptor(), -1);

  platform::WindowReader broken("/proc/self/mem");
  if (!broken.IsOpen()) GTEST_SKIP() << "no /proc/self/mem";
  int length = 0;
  EXPECT_EQ(broken.NextPiece(16, &length), nullptr);
  EXPECT_TRUE(broken.ReadFailed());
}

TEST(LineReader, InputsAreOpenedForReadingOnly) {
  ScratchDir dir;
  const std::string path = dir.path("in.txt");
  WriteFile(path, "a\n");
  for (Store store : kStores) {
    TestReader in(store, path);
    ASSERT_GE(in->Descriptor(), 0) << Name(store);
    EXPECT_EQ(fcntl(in->Descriptor(), F_GETFL) & O_ACCMODE, O_RDONLY) << Name(store);
  }
}

// A pipe has no size: it is read to its end all the same.
TEST(LineReader, AFifoIsReadToItsEnd) {
  ScratchDir dir;
  const std::string path = dir.path("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const std::string line(100000, 'x');
  std::thread writer([&] { std::ofstream(path, std::ios::binary) << line << "\r\nend"; });
  platform::LineReader input;
  const platform::LineReader::Status status = input.Load(path.c_str());
  writer.join();
  ASSERT_EQ(status, platform::LineReader::kLoaded);
  EXPECT_EQ(input.NextLine(200000).length, line.size());
  EXPECT_STREQ(input.NextLine(10).text, "end");
}

}  // namespace
