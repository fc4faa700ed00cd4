#include "rom_block.h"

#include <cstring>
#include <functional>

#include "blocks.h"
#include "image_buffers.h"
#include "image_run_files.h"
#include "line_reader.h"
#include "number_text.h"

namespace {

constexpr int64_t kMaxBlockLength = 0xFFFF;
constexpr int64_t kRecordBytes = 32;
constexpr int64_t kRecordSlot = kRecordBytes + kCrcSize;  // the record bytes and their CRC
constexpr int kLinePieceLength = 99;                      // the rest of a longer line is not read
// The data of a code block begins behind its header.
constexpr int64_t kFirstDataIndex = kBlockHeaderSize;
// A word line gives four bytes.
constexpr int64_t kWordBytes = 4;

static_assert((kAesBlockSize & (kAesBlockSize - 1)) == 0, "the cipher block rounds by a mask");

// Length rounded up to whole cipher blocks.
int64_t cipher_blocks_length(int64_t length) {
  return (length + kAesBlockSize - 1) & ~int64_t{kAesBlockSize - 1};
}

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
  return platform::EndsLineText(line[2]);
}

// Fills the open record with zeros up to its record bytes and puts the CRC
// of the kRecordBytes bytes before the next free index behind them.
int64_t complete_record(const BlockTarget& t, int64_t a, int64_t base) {
  const int64_t r = (a - base) % kRecordSlot;
  const int64_t q = (a - base) / kRecordSlot;
  if (r == 0) return a;
  const int64_t end = base + kRecordSlot * q + kRecordBytes;
  if (a < end) {
    std::memset(t.at(a, end - a), 0, static_cast<size_t>(end - a));
    a = end;
  }
  t.at(a - kRecordBytes, kRecordSlot);
  append_crc16(t.at(a - kRecordBytes, kRecordBytes), kRecordBytes);
  return a + kCrcSize;
}

// Reads the lines into the block from kFirstDataIndex on; returns the next
// free index.
int64_t read_lines(platform::LineReader& in, const BlockTarget& t, int32_t reader_flags,
                   const char* path) {
  const int32_t base = reader_flags >> kRecordBaseShift;
  const bool records = (reader_flags & kRecordCrcs) != 0;
  int64_t a = kFirstDataIndex;
  int length = 0;
  while (const char* line =
             in.NextPiece(kLinePieceLength, &length, platform::LineReader::kRestPassedOver)) {
    const uint32_t value = platform::ParseHex(line);
    if (is_byte_line(line, length)) {
      *t.at(a, 1) = static_cast<unsigned char>(value & 0xFF);
      a += 1;
    } else {
      unsigned char* word = t.at(a, kWordBytes);
      if (reader_flags & kWordsLowByteFirst)
        put_u32_le(word, value);
      else
        put_u32_be(word, value);
      int64_t b = a + kWordBytes - 1;  // the word's last byte
      if (records && (b - base) % kRecordSlot == kRecordBytes - 1) {
        const int64_t record = b - (kRecordBytes - 1);
        t.at(record, kRecordSlot);
        append_crc16(t.at(record, kRecordBytes), kRecordBytes);
        b += kCrcSize;
      }
      a = b + 1;
    }
    // The block's length, its data and CRC, is at least this from here on.
    if (a - kFirstDataIndex + kCrcSize > kMaxBlockLength)
      refuse_run("code block of %s longer than %lld bytes", path,
                 static_cast<long long>(kMaxBlockLength));
  }
  if (records) a = complete_record(t, a, base);
  return a;
}

}  // namespace

int32_t pad_to_cipher_blocks(unsigned char* content, int32_t length) {
  const auto padded = static_cast<int32_t>(cipher_blocks_length(length));
  std::memset(content + length, 0, static_cast<size_t>(padded - length));
  return padded;
}

void read_rom_block(const char* path, int32_t reader_flags, unsigned char** otp_cursor,
                    unsigned char*& image_cursor, AesContext* context) {
  const bool to_otp = (reader_flags & kToOtpImage) != 0;
  unsigned char*& destination = to_otp ? *otp_cursor : image_cursor;
  const BlockTarget t(destination, path);
  t.at(0, kBlockHeaderSize);
  if (to_otp) BlockTarget(image_cursor, path).at(0, kBlockHeaderSize);

  int64_t length = 0;  // behind the header; 0 for a file that cannot be opened
  platform::WindowReader in(path);
  if (open_input(in, path)) {
    const int64_t a = read_lines(in, t, reader_flags, path);
    check_read(in, path);
    const int64_t data_length = a - kFirstDataIndex;
    t.at(kFirstDataIndex, data_length + kCrcSize);
    append_crc16(t.at(kFirstDataIndex, data_length), static_cast<int32_t>(data_length));
    length = data_length + kCrcSize;
    if (context != nullptr) {
      unsigned char* content = t.at(kFirstDataIndex, cipher_blocks_length(length));
      length = pad_to_cipher_blocks(content, static_cast<int32_t>(length));
      ofb_crypt(*context, content, static_cast<int32_t>(length));
    }
    if (length > kMaxBlockLength)
      refuse_run("code block of %s longer than %lld bytes", path,
                 static_cast<long long>(kMaxBlockLength));
  }

  put_block_header(t.at(0, kBlockHeaderSize), static_cast<int32_t>(length));
  if (to_otp) {
    image_cursor += put_block_header(image_cursor, 0);  // the empty code block
    *otp_cursor += kBlockHeaderSize + length;
  } else {
    image_cursor += kBlockHeaderSize + length;
  }
}
