#include "text_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_dir.h"
#include "test_files.h"
#include "text_file.h"

namespace {

// The pieces as read_piece takes them from a TextFile: the reference.
std::vector<std::string> StreamPieces(const std::string& path, int max_length) {
  std::vector<std::string> pieces;
  platform::TextFileBuf in;
  EXPECT_NE(in.open(path.c_str(), std::ios::in), nullptr);
  std::vector<char> buf(static_cast<size_t>(max_length) + 1);
  for (int n; (n = in.get_piece(buf.data(), max_length + 1)) > 0;)
    pieces.emplace_back(buf.data(), static_cast<size_t>(n));
  return pieces;
}

std::vector<std::string> ReaderPieces(const std::string& path, int max_length) {
  std::vector<std::string> pieces;
  platform::TextPieceReader in(path.c_str());
  int length = 0;
  while (const char* piece = in.next(max_length, &length)) {
    EXPECT_EQ(piece[length], '\0');
    pieces.emplace_back(piece, static_cast<size_t>(length));
  }
  EXPECT_FALSE(in.read_failed());
  return pieces;
}

std::string Join(const std::vector<std::string>& pieces) {
  std::string text;
  for (const std::string& p : pieces) text += p;
  return text;
}

TEST(TextPieceReader, PiecesOfShortFiles) {
  struct Case {
    std::string raw;
    int max_length;
    std::vector<std::string> pieces;
  } cases[] = {
      {"ab\r\ncd\n", 99, {"ab\n", "cd\n"}},
      {"no line end", 99, {"no line end"}},
      {"a\rb\r\r\n\r", 99, {"a\rb\r\n", "\r"}},  // a lone CR stays a character
      {"abcdefgh\r\n", 8, {"abcdefgh", "\n"}},   // the CR LF behind the limit
      {"abcdefg\r\n", 8, {"abcdefg\n"}},         // the CR LF as the last character
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {std::string("a\0b\n\0\n", 6), 99, {std::string("a\0b\n", 4), std::string("\0\n", 2)}},
      {"\xff\x80\n\x7f", 99, {"\xff\x80\n", "\x7f"}},
      {"\n\r\n\n", 1, {"\n", "\n", "\n"}},
      {"", 99, {}},
  };
  ScratchDir dir;
  const std::string path = dir.path("in.txt");
  for (const Case& c : cases) {
    WriteFile(path, c.raw);
    EXPECT_EQ(ReaderPieces(path, c.max_length), c.pieces) << c.raw;
  }
}

// Long lines, CR LF pairs and lone CRs on every side of the buffer's
// refills, read with the piece lengths of the readers: the same pieces as
// the stream gives.
TEST(TextPieceReader, SamePiecesAsTheStreamAcrossRefills) {
  ScratchDir dir;
  const std::string path = dir.path("big.txt");
  std::string raw;
  for (int i = 0; raw.size() < 200000; ++i) {
    raw += std::string(static_cast<size_t>(i * 37 % 12000), static_cast<char>('a' + i % 26));
    raw += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r";
    if (i % 7 == 0) raw += std::string("\0\x90", 2);
  }
  for (size_t at : {65535u, 65536u, 131071u}) {
    std::string near_end = raw;
    near_end.insert(at - 1, "\r\n");
    for (int max_length : {9, 99, 9999}) {
      WriteFile(path, near_end);
      const std::vector<std::string> pieces = ReaderPieces(path, max_length);
      EXPECT_EQ(pieces, StreamPieces(path, max_length)) << at << " " << max_length;
      std::string text = near_end;  // every CR LF as LF
      for (size_t p; (p = text.find("\r\n")) != std::string::npos;) text.erase(p, 1);
      EXPECT_EQ(Join(pieces), text);
    }
  }
}

TEST(TextPieceReader, MissingFileAndChangedPieces) {
  ScratchDir dir;
  platform::TextPieceReader missing(dir.path("none.txt").c_str());
  int length = 0;
  EXPECT_FALSE(missing.is_open());
  EXPECT_EQ(missing.next(99, &length), nullptr);

  // A reader may cut its piece short; the next piece is whole.
  WriteFile(dir.path("two.txt"), "first\nsecond\n");
  platform::TextPieceReader in(dir.path("two.txt").c_str());
  char* first = in.next(99, &length);
  ASSERT_NE(first, nullptr);
  first[0] = '\0';
  EXPECT_STREQ(in.next(99, &length), "second\n");
  EXPECT_EQ(in.next(99, &length), nullptr);
}

TEST(TextPieceReader, ReadErrorIsToldApartFromTheEnd) {
  ScratchDir dir;
  platform::TextPieceReader in(dir.root().c_str());  // a directory opens, but cannot be read
  ASSERT_TRUE(in.is_open());
  int length = 0;
  EXPECT_EQ(in.next(99, &length), nullptr);
  EXPECT_TRUE(in.read_failed());
}

}  // namespace
