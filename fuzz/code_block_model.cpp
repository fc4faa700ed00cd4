/*
 * Builds the expected bytes of a code block from its hexadecimal lines and holds a produced block
 * against them. model_code_block feeds each line to Layout as a byte or a four-byte word. When
 * records are on, Layout reserves a two-byte CRC slot behind every 32 record bytes, counted from
 * the block index base. check_code_block_model compares the content, the record CRCs and the final
 * CRC with that model, while check_code_block_crc checks only the final CRC.
 */
#include "code_block_model.h"

#include "bitwise_crc16.h"
#include "fuzz_harness.h"
#include "plain_hex_digit.h"
#include "plain_lines.h"

namespace {

constexpr int64_t kFirstData = 4;  // behind the block header
constexpr int64_t kRecordBytes = 32;
constexpr int64_t kSlot = 34;  // the record bytes and their CRC

class Layout {
 public:
  Layout(bool low_byte_first, bool records, int32_t base)
      : low_byte_first_(low_byte_first), records_(records), base_(base) {}

  void put_byte(uint32_t value) { model_.data.push_back(static_cast<unsigned char>(value)); }

  // When records are on and the word's last byte is a record's 32nd, a CRC slot follows: with base
  // 4, eight words fill indices 4 to 35, (35 - 4) % 34 is 31, and the slot takes 36 and 37.
  void put_word(uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      const int shift = low_byte_first_ ? 8 * i : 24 - 8 * i;
      model_.data.push_back(static_cast<unsigned char>(value >> shift));
    }
    // The division rounds toward zero, as the record rule counts.
    if (records_ && (next() - 1 - base_) % kSlot == kRecordBytes - 1) put_record_crc();
  }

  // Closes an unfinished record with zeros and its CRC: with base 4 and data ending at index 13, r
  // is 10, so zeros fill 14 to 35 and the slot follows at 36.
  CodeBlockModel finish() {
    if (records_) {
      const int64_t a = next();
      const int64_t r = (a - base_) % kSlot;
      const int64_t q = (a - base_) / kSlot;
      if (r != 0) {
        const int64_t end = base_ + kSlot * q + kRecordBytes;
        while (next() < end) model_.data.push_back(0);
        put_record_crc();
      }
    }
    return model_;
  }

 private:
  int64_t next() const { return kFirstData + static_cast<int64_t>(model_.data.size()); }
  // Records the slot's index and reserves it with zeros, which the checker skips instead of
  // comparing.
  void put_record_crc() {
    model_.record_crcs.push_back(next());
    model_.data.insert(model_.data.end(), 2, 0);
  }

  bool low_byte_first_;
  bool records_;
  int64_t base_;
  CodeBlockModel model_;
};

}  // namespace

// No model when a line has no digit, more than eight, or a non-hexadecimal character.
std::optional<CodeBlockModel> model_code_block(const std::string& text, bool low_byte_first,
                                               bool records, int32_t base) {
  Layout layout(low_byte_first, records, base);
  size_t start = 0;
  for (PlainLine line; next_plain_line(text, start, line);) {
    const size_t digits = line.end - line.begin;
    if (digits < 1 || digits > 8) return std::nullopt;
    uint32_t value = 0;
    for (size_t i = line.begin; i < line.end; ++i) {
      const int digit = plain_hex_digit(text[i]);
      if (digit < 0) return std::nullopt;
      value = value << 4 | static_cast<uint32_t>(digit);
    }
    // A line of at most three characters, its line end counted as one, is
    // a byte line (two digits and CR LF among them).
    if (digits + (line.line_end ? 1 : 0) <= 3)
      layout.put_byte(value);
    else
      layout.put_word(value);
  }
  return layout.finish();
}

void check_code_block_model(const CodeBlockModel& model, const unsigned char* front,
                            size_t front_room, const unsigned char* content, size_t content_length,
                            bool padded) {
  const size_t length = model.data.size();
  const size_t crc_end = length + 2;
  // Data, then two CRC bytes; an encrypted block rounds up to a multiple of 16, so 31 data bytes
  // give 33, padded to 48.
  if (content_length != (padded ? (crc_end + 15) / 16 * 16 : crc_end))
    invariant_broken("a code block's length differs from what its lines give");
  for (size_t i = crc_end; i < content_length; ++i)
    if (content[i] != 0) invariant_broken("an encrypted code block's padding is not zero");
  // Block index to byte: content from index 4 on, zero for the four header bytes, and front's
  // bytes for negative indices.
  auto at = [&](int64_t index) -> unsigned {
    if (index >= kFirstData) return content[index - kFirstData];
    return index >= 0 ? 0 : front[index];
  };
  size_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    const int64_t index = kFirstData + static_cast<int64_t>(i);
    // A slot's two bytes, high first, must be the CRC of the 32 bytes before it; both are then
    // skipped.
    if (crc < model.record_crcs.size() && index == model.record_crcs[crc]) {
      if (index - kRecordBytes < -static_cast<int64_t>(front_room))
        invariant_broken("a record reaches in front of the block's buffer");
      unsigned char record[kRecordBytes];
      for (int64_t k = 0; k < kRecordBytes; ++k)
        record[k] = static_cast<unsigned char>(at(index - kRecordBytes + k));
      if (bitwise_crc16(record, sizeof record) != (at(index) << 8 | at(index + 1)))
        invariant_broken("a record CRC differs");
      ++crc;
      ++i;
      continue;
    }
    if (content[i] != model.data[i]) invariant_broken("a code block byte differs from its line");
  }
  if (bitwise_crc16(content, length) !=
      static_cast<unsigned>(content[length] << 8 | content[length + 1]))
    invariant_broken("code block CRC differs");
}

void check_code_block_crc(const unsigned char* content, size_t content_length, bool padded) {
  auto crc_at = [&](size_t at) {
    return bitwise_crc16(content, at) == static_cast<unsigned>(content[at] << 8 | content[at + 1]);
  };
  if (!padded) {
    if (content_length < 2) invariant_broken("a code block is shorter than its CRC");
    if (!crc_at(content_length - 2)) invariant_broken("code block CRC differs");
    return;
  }
  if (content_length % 16 != 0)
    invariant_broken("an encrypted code block is no whole cipher block");
  // Tries the CRC ending at each of the last 16 positions, moving back only over zero bytes: with
  // 48 bytes, 46 first, then 45 if byte 47 is zero.
  for (size_t pad = 0; pad < 16 && pad + 2 <= content_length; ++pad) {
    if (crc_at(content_length - pad - 2)) return;
    if (content[content_length - pad - 1] != 0) break;
  }
  invariant_broken("deciphered code block CRC differs");
}
