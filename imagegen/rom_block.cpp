#include "rom_block.h"

#include <cstring>
#include <functional>

#include "blocks.h"
#include "image_buffers.h"
#include "image_run_files.h"
#include "number_text.h"
#include "text_pieces.h"

namespace {

constexpr int64_t kMaxBlockLength = 0xFFFF;
constexpr int64_t kRecordSlot = 34;   // 32 record bytes and their CRC
constexpr int kLinePieceLength = 99;  // a longer line reads as several

// The block's first header byte T inside its buffer, with the room before
// and behind it; every index of the block is checked against that room.
class BlockTarget {
 public:
  BlockTarget(unsigned char* t, const char* path) : t_(t), path_(path) {
    if (!locate(image_buffer, kImageBufferSize, "image") &&
        !locate(otp_buffer, kOtpBufferSize, "otp"))
      refuse_run("code block of %s lies outside the image buffers", path_);
  }

  // Pointer to index first, after checking that count bytes from it fit.
  unsigned char* at(int64_t first, int64_t count) const {
    if (first < -before_ || first + count > after_)
      refuse_run("code block of %s does not fit the %s buffer", path_, buffer_name_);
    return t_ + first;
  }

 private:
  bool locate(unsigned char* start, size_t size, const char* name) {
    const std::less_equal<const unsigned char*> not_after;
    if (!not_after(start, t_) || !not_after(t_, start + size)) return false;
    before_ = t_ - start;
    after_ = start + size - t_;
    buffer_name_ = name;
    return true;
  }

  unsigned char* t_;
  const char* path_;
  const char* buffer_name_ = "";
  int64_t before_ = 0;
  int64_t after_ = 0;
};

// A piece of length characters is a byte line when it holds at most three
// characters before its first NUL, or when its third is a line end.
bool is_byte_line(const char* line, int length) {
  if (length <= 3 || line[0] == '\0' || line[1] == '\0' || line[2] == '\0' || line[3] == '\0')
    return true;
  return line[2] == '\r' || line[2] == '\n';
}

// Fills the open record with zeros up to its 32 record bytes and puts the
// CRC of the 32 bytes before the next free index behind them.
int64_t complete_record(const BlockTarget& t, int64_t a, int64_t base) {
  const int64_t r = (a - base) % kRecordSlot;
  const int64_t q = (a - base) / kRecordSlot;
  if (r == 0) return a;
  const int64_t end = base + kRecordSlot * q + 32;
  if (a < end) {
    std::memset(t.at(a, end - a), 0, static_cast<size_t>(end - a));
    a = end;
  }
  t.at(a - 32, 34);
  append_crc16(t.at(a - 32, 32), 32);
  return a + 2;
}

// Reads the lines into the block from index 4 on; returns the next free index.
int64_t read_lines(platform::TextPieceReader& in, const BlockTarget& t, int32_t reader_flags,
                   const char* path) {
  const int32_t base = reader_flags >> kRecordBaseShift;
  const bool records = (reader_flags & kRecordCrcs) != 0;
  int64_t a = 4;
  int length = 0;
  while (const char* line = in.next(kLinePieceLength, &length)) {
    const uint32_t value = platform::ParseHex(line);
    if (is_byte_line(line, length)) {
      *t.at(a, 1) = static_cast<unsigned char>(value & 0xFF);
      a += 1;
    } else {
      unsigned char* word = t.at(a, 4);
      if (reader_flags & kWordsLowByteFirst)
        put_u32_le(word, value);
      else
        put_u32_be(word, value);
      int64_t b = a + 3;
      if (records && (b - base) % kRecordSlot == 31) {
        t.at(b - 31, 34);
        append_crc16(t.at(b - 31, 32), 32);
        b += 2;
      }
      a = b + 1;
    }
    // The block's length is at least a - 2 from here on.
    if (a - 2 > kMaxBlockLength) refuse_run("code block of %s longer than 65535 bytes", path);
  }
  if (records) a = complete_record(t, a, base);
  return a;
}

}  // namespace

int32_t pad_to_cipher_blocks(unsigned char* content, int32_t length) {
  const int32_t padded = (length + 15) & ~15;
  std::memset(content + length, 0, static_cast<size_t>(padded - length));
  return padded;
}

void read_rom_block(const char* path, int32_t reader_flags, unsigned char** otp_cursor,
                    unsigned char*& image_cursor, AesContext* context) {
  const bool to_otp = (reader_flags & kToOtpImage) != 0;
  unsigned char*& destination = to_otp ? *otp_cursor : image_cursor;
  const BlockTarget t(destination, path);
  t.at(0, 4);
  if (to_otp) BlockTarget(image_cursor, path).at(0, 4);

  int64_t length = 0;  // behind the header; 0 for a file that cannot be opened
  platform::TextPieceReader in(path);
  if (open_input(in, path)) {
    const int64_t a = read_lines(in, t, reader_flags, path);
    check_read(in, path);
    t.at(4, a - 4 + 2);
    append_crc16(t.at(4, a - 4), static_cast<int32_t>(a - 4));
    length = a - 2;
    if (context != nullptr) {
      unsigned char* content = t.at(4, (length + 15) & ~15);
      length = pad_to_cipher_blocks(content, static_cast<int32_t>(length));
      ofb_crypt(*context, content, static_cast<int32_t>(length));
    }
    if (length > kMaxBlockLength) refuse_run("code block of %s longer than 65535 bytes", path);
  }

  put_block_header(t.at(0, 4), static_cast<int32_t>(length));
  if (to_otp) {
    put_block_header(image_cursor, 0);  // the empty code block
    *otp_cursor += length + 4;
    image_cursor += 4;
  } else {
    image_cursor += length + 4;
  }
}
