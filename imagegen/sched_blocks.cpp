// sched.rom: labels name the device address of a data block, the lines
// under them give its bytes; each finished block goes to the OTP image or
// the image as the sched mode says.
#include "sched_blocks.h"

#include <cstdio>
#include <cstring>

#include "blocks.h"
#include "image_buffers.h"
#include "image_run_files.h"
#include "line_reader.h"
#include "memory_variables.h"
#include "number_text.h"

namespace {

constexpr int kMaxPendingBytes = 30000;
// A longer line reads as several pieces; one that a comment does not skip
// ends the run, since the cut would pair its digits anew. A comment skips a
// long line only when it is open at the line's start or opens in its first
// piece, and the line holds no "*/", also none that the cut splits.
constexpr int kSchedPieceLength = 9999;

unsigned char pending_data[kMaxPendingBytes];

// What one reading of sched.rom keeps between its lines.
struct SchedState {
  int sched_mode;
  unsigned char* otp_cursor;
  unsigned char* image_cursor;
  const unsigned char* image_data_block_start;
  int32_t block_address;  // 0 or below: no block started
  int pending_length;
  bool in_comment;
  bool reload_ptr_set;
  int32_t reload_ptr_address;
  bool uuid_list_set;
  int32_t uuid_list_address;
  // A reload ptr finished before the uuid list block was written points at 0.
  int32_t uuid_list_offset;
};

bool is_line_end(char c) { return c == '\0' || platform::EndsLineText(c); }

// Uppercase letters and digits make an address; '_' or anything after 'f'
// (signed, so bytes from 0x80 on do not count) makes a variable name.
bool names_memory_variable(const char* label) {
  for (const char* p = label; *p != '\0'; ++p) {
    if (*p == '_' || static_cast<signed char>(*p) > 'f') return true;
  }
  return false;
}

void append_pending(SchedState& s, int byte) {
  if (s.pending_length == kMaxPendingBytes)
    refuse_run("data block longer than %d bytes, exit.", kMaxPendingBytes);
  pending_data[s.pending_length++] = static_cast<unsigned char>(byte);
}

void write_block(SchedState& s, bool to_otp) {
  unsigned char*& cursor = to_otp ? s.otp_cursor : s.image_cursor;
  if (!fits_in_buffer(cursor, int64_t{s.pending_length} + kDataBlockHeaderSize))
    refuse_run("data block does not fit into the %s buffer, exit.", to_otp ? "otp" : "image");
  cursor += put_data_block(cursor, s.block_address, s.pending_length, pending_data);
  ++(to_otp ? otp_data_block_count : eeprom_data_block_count);
}

void finish_block(SchedState& s) {
  const auto image_offset = static_cast<int32_t>(s.image_cursor - s.image_data_block_start);
  if (s.reload_ptr_set && s.block_address == s.reload_ptr_address) {
    pending_data[0] = static_cast<unsigned char>((s.uuid_list_offset >> 8) & 0xFF);
    pending_data[1] = static_cast<unsigned char>(s.uuid_list_offset & 0xFF);
    std::printf("put reload ptr at eeprom addr %d\n", image_offset);
  } else if (s.uuid_list_set && s.block_address == s.uuid_list_address) {
    s.uuid_list_offset = image_offset;
    std::printf("mem_uuid_list at eeprom addr %d, total length %d\n", image_offset,
                s.pending_length);
  }
  bool to_otp = false;
  switch (s.sched_mode) {
    case kSchedOtpFirst:
      to_otp = eeprom_data_block_count == 0;
      if (!to_otp) s.sched_mode = kSchedToOtp;
      break;
    case kSchedToOtp:
      to_otp = true;
      break;
    case kSchedOtpThisBlock:
      to_otp = true;
      s.sched_mode = kSchedToImage;
      break;
    default:
      break;
  }
  write_block(s, to_otp);
}

// Every character behind the opening quote is a byte, the closing quote
// too; a backslash and two hexadecimal digits make one byte. A single quote
// puts the number of bytes of the line in front of them.
void read_string(SchedState& s, const char* line) {
  const bool counted = line[0] == '\'';
  const int length_at = s.pending_length;
  if (counted) append_pending(s, 0);
  int count = 0;
  const char* p = line + 1;
  while (!is_line_end(*p)) {
    if (*p == '\\') {
      const char high = p[1];
      const char low = is_line_end(high) ? '\0' : p[2];
      append_pending(s, hex_digit(high) * 16 + hex_digit(low));
      ++count;
      if (is_line_end(high) || is_line_end(low)) break;
      p += 3;
    } else {
      append_pending(s, static_cast<unsigned char>(*p));
      ++count;
      ++p;
    }
  }
  if (counted) pending_data[length_at] = static_cast<unsigned char>(count & 0xFF);
}

int32_t label_address(SchedState& s, char* label) {
  if (!names_memory_variable(label)) return static_cast<int32_t>(platform::ParseHex(label));
  const int32_t address = find_memory_variable(label);  // leaves the bare name
  if (address == -1) refuse_run("cannot find memory variable %s, exit.", label);
  if (std::strcmp(label, "mem_uuid_list") == 0) {
    s.uuid_list_set = true;
    s.uuid_list_address = address;
  } else if (std::strcmp(label, "mem_reload_ptr") == 0) {
    s.reload_ptr_set = true;
    s.reload_ptr_address = address;
  }
  return address;
}

void start_block_at(SchedState& s, int32_t address) {
  const uint32_t block_end =
      static_cast<uint32_t>(s.block_address) + static_cast<uint32_t>(s.pending_length);
  if (static_cast<uint32_t>(address) == block_end) return;  // continues the block
  if (s.block_address <= 0) {
    // No block yet: the bytes already pending belong to this one.
    s.block_address = address;
    return;
  }
  finish_block(s);
  s.block_address = address;
  s.pending_length = 0;
}

// The words are told by their first letter before any strncmp: most items
// are hexadecimal bytes, which that spares both calls.
void read_content(SchedState& s, char* text) {
  if (text[0] == 'm') {
    const int32_t value = find_memory_variable(text);
    if (value == -1) {
      std::printf("variable %s is not found\n", text);
      return;
    }
    unsigned char bytes[2];
    put_u16_le(bytes, static_cast<uint32_t>(value));
    for (const unsigned char byte : bytes) append_pending(s, byte);
  } else if (text[0] == 'o' && std::strncmp(text, "otpdata", 7) == 0) {
    s.sched_mode = kSchedOtpFirst;
  } else if (text[0] == 'e' && std::strncmp(text, "eepdata", 7) == 0) {
    s.sched_mode = kSchedOtpThisBlock;
  } else {
    for (const char* p = text; *p != '\0'; p += 2) {
      append_pending(s, hex_byte(p));
      if (p[1] == '\0') break;
    }
  }
}

// Whether the line holds the two characters in a row: strstr's answer, found
// through the first character alone, which most lines do not hold at all.
bool holds_pair(const char* line, char first, char second) {
  for (const char* p = line; (p = std::strchr(p, first)) != nullptr; ++p)
    if (p[1] == second) return true;
  return false;
}

// Whether a comment that "/*" opened skips the line.
bool skipped_in_comment(SchedState& s, const char* line) {
  if (holds_pair(line, '/', '*')) s.in_comment = true;
  return s.in_comment && !holds_pair(line, '*', '/');
}

// A line that no comment skips. One holding "*/" ends the comment and is
// read whole, its comment text included.
void read_sched_line(SchedState& s, char* line) {
  s.in_comment = false;

  if (line[0] == '"' || line[0] == '\'') {
    read_string(s, line);
    return;
  }
  if (strip_line(line) == '\0') return;
  char* content = line;
  if (char* colon = std::strchr(line, ':')) {
    *colon = '\0';
    start_block_at(s, label_address(s, line));
    content = colon + 1;
    if (*content == '\0') return;
  }
  read_content(s, content);
}

}  // namespace

void read_sched_blocks(const char* file_name, int sched_mode, unsigned char*& otp_cursor,
                       unsigned char*& image_cursor) {
  load_memory_variables();
  platform::WindowReader file(file_name);
  if (!open_input(file, file_name)) return;
  SchedState s = {};
  s.sched_mode = sched_mode;
  s.otp_cursor = otp_cursor;
  s.image_cursor = image_cursor;
  s.image_data_block_start = image_cursor;
  s.block_address = -1;
  int length = 0;
  int line_number = 0;
  bool line_begins = true;
  bool star_ends_piece = false;  // the last piece, of the line going on, ended in '*'
  while (char* line = file.NextPiece(kSchedPieceLength, &length)) {
    // A "*/" cut by the pieces of a long line: its '*' ends the piece
    // before, its '/' begins this one. The line holds "*/" all the same.
    const bool closes_across_cut = !line_begins && star_ends_piece && line[0] == '/';
    if (line_begins) ++line_number;
    line_begins = line[length - 1] == '\n';
    star_ends_piece = line[length - 1] == '*';
    if (!closes_across_cut && skipped_in_comment(s, line)) continue;
    if (file.InLongLine())
      refuse_run("line %d of %s is longer than %d characters", line_number, file_name,
                 kSchedPieceLength);
    read_sched_line(s, line);
  }
  check_read(file, file_name);
  // The last block skips the reload ptr and uuid list step and keeps the mode.
  if (s.pending_length != 0) write_block(s, s.sched_mode != kSchedToImage);
  otp_cursor = s.otp_cursor;
  image_cursor = s.image_cursor;
}
