// What a code block must hold for a ROM word file of plain lines, worked
// out by the fuzz targets' own reading apart from the product's number
// text and block writer: each line 1 to 8 hexadecimal digits, ended by LF
// or CR LF (the last line may lack it). Any other line (blanks, a sign, a
// 0x prefix, a longer run of digits) is read by the standard unsigned
// conversion, which these rules do not model, so such a file gives no
// model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CodeBlockModel {
  // The data from block index 4 on; the bytes of a record CRC are 0 here.
  std::vector<unsigned char> data;
  // Block index of each record CRC's high byte.
  std::vector<int64_t> record_crcs;
};

// The block of text's lines: words high byte first or low byte first, and
// with records, a record CRC behind each word that ends the record bytes
// of a 34-byte slot counted from base, and the open record completed.
// Nothing when a line is not plain.
std::optional<CodeBlockModel> model_code_block(const std::string& text, bool low_byte_first,
                                               bool records, int32_t base);

// Holds the block against the model: content is the block from index 4 on
// (deciphered when it was encrypted), front the block's first header byte
// in its buffer, with front_room bytes of the buffer in front of it, for
// records that reach in front of the block. The data must be
// the model's, each record CRC the CRC of the 32 bytes before it (the
// header's four bytes counting as zero, as they stood when the record was
// closed), and the block CRC follows the data; padded, zero bytes follow
// it up to a multiple of 16.
void check_code_block_model(const CodeBlockModel& model, const unsigned char* front,
                            size_t front_room, const unsigned char* content, size_t content_length,
                            bool padded);

// For a block without a model: its CRC-16 (high byte first) over the data
// in front of it; padded, the CRC stands in front of fewer than 16 zero
// bytes that fill the block up to a multiple of 16.
void check_code_block_crc(const unsigned char* content, size_t content_length, bool padded);
