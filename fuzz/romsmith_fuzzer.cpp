// The whole romsmith run, as main makes it, on argument words and input
// files taken from one input. The input is split at the byte 0x01: the
// first part holds the argument words, one a line (LF); the parts behind
// it are, in this order, ramcode.rom, fwram.rom, sched.rom, memmap.format,
// ../format/memblocks.format, out.rom, program.lis, zcode.rom, and the
// files pw and iv that arguments may name. An empty part, or one the input
// does not reach, is a missing file; a part of the single byte 0x02 is an
// empty file. The value of -e keeps at most its first three characters, so
// that no image is larger than 999 x 128 bytes.
//
// A run that ends with 0 and builds images must leave otp.dat and its image
// file, each a chain of blocks up to its end marker whose code block CRCs,
// end marker sums and image CRC hold (encrypted code blocks deciphered
// first); an out.rom of plain lines read with record CRCs must give the
// bytes and record CRCs of the target's own reading at the record base of
// -r. Any other run must leave no image file and nothing else beside its
// inputs. No run may leave a temporary file, counted before anything
// resets the run state (which would remove it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "aes.h"
#include "bitwise_crc16.h"
#include "code_block_model.h"
#include "exit_codes.h"
#include "fuzz_harness.h"
#include "image_buffers.h"
#include "image_run_files.h"
#include "options.h"
#include "rom_block.h"
#include "run.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr char kPartSeparator = '\x01';
constexpr char kEmptyFile[] = "\x02";
constexpr size_t kMaxWords = 24;
constexpr size_t kMaxEepromValue = 3;  // characters: -e 512 is the largest size taken
// The image bytes a run of a capped input can touch: the fill of -e 512, a
// code block of 64 KiB, record completion and zcode banks among them.
constexpr size_t kTouchedImageBytes = 1 << 20;

const char* const kInputNames[] = {"ramcode.rom",
                                   "fwram.rom",
                                   "sched.rom",
                                   "memmap.format",
                                   "../format/memblocks.format",
                                   "out.rom",
                                   "program.lis",
                                   "zcode.rom",
                                   "pw",
                                   "iv"};
const char* const kImageFiles[] = {"otp.dat", "eeprom.dat", "flash.dat"};

unsigned be16(const Bytes& b, size_t at) { return static_cast<unsigned>((b[at] << 8) | b[at + 1]); }
unsigned le16(const Bytes& b, size_t at) { return static_cast<unsigned>(b[at] | (b[at + 1] << 8)); }

// A file's bytes; empty when it cannot be read.
std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string text(in ? static_cast<size_t>(in.tellg()) : 0, '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

// An image file as the bytes of its lines: each line two lowercase
// hexadecimal digits and CR LF.
Bytes read_image_file(const char* path) {
  const std::string text = read_file(path);
  if (text.size() % 4 != 0) invariant_broken("an image file has a broken line");
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    invariant_broken("an image file line is no two lowercase hexadecimal digits");
  };
  Bytes bytes;
  for (size_t i = 0; i < text.size(); i += 4) {
    if (text[i + 2] != '\r' || text[i + 3] != '\n')
      invariant_broken("an image file line does not end in CR LF");
    bytes.push_back(static_cast<unsigned char>(digit(text[i]) * 16 + digit(text[i + 1])));
  }
  return bytes;
}

void require(bool holds, const char* what) {
  if (!holds) invariant_broken(what);
}

// A code block found in an image: where its data begin and its length.
struct CodeBlock {
  const Bytes* image = nullptr;
  size_t data = 0;
  size_t length = 0;
};

// The code block at p; p moves behind it.
CodeBlock take_code_block(const Bytes& image, size_t& p) {
  require(p + 4 <= image.size() && image[p] == 0xAA && image[p + 1] == 0x55,
          "no code block header where one belongs");
  CodeBlock block{&image, p + 4, le16(image, p + 2)};
  require(block.data + block.length <= image.size(), "a code block runs past its image");
  p = block.data + block.length;
  return block;
}

void take_empty_code_block(const Bytes& image, size_t& p) {
  require(take_code_block(image, p).length == 0, "a code block sent to the OTP image is not empty");
}

// Data and CRC-16 (high byte first) of a block in clear.
void check_plain_code_block(const CodeBlock& block) {
  if (block.length == 0) return;  // the file was missing
  check_code_block_crc(block.image->data() + block.data, block.length, false);
}

// An encrypted block: deciphered with the keystream going on from the block
// before, its CRC stands in front of zero padding of fewer than 16 bytes.
void check_encrypted_code_block(const CodeBlock& block, AesContext& cipher) {
  if (block.length == 0) return;
  Bytes plain(block.image->begin() + block.data, block.image->begin() + block.data + block.length);
  ofb_crypt(cipher, plain.data(), static_cast<int32_t>(plain.size()));
  check_code_block_crc(plain.data(), plain.size(), true);
}

// The out.rom block, never encrypted. Read with record CRCs from an out.rom
// of plain lines, it holds the bytes and record CRCs that the lines give at
// the record base of -r.
void check_out_rom_block(const CodeBlock& block, const Settings& settings,
                         const std::string* out_rom) {
  const int32_t flags = settings.out_rom_reader_flags;
  std::optional<CodeBlockModel> model;
  if (out_rom != nullptr && (flags & kRecordCrcs) != 0)
    model = model_code_block(*out_rom, (flags & kWordsLowByteFirst) != 0, true,
                             flags >> kRecordBaseShift);
  if (!model) {
    check_plain_code_block(block);
    return;
  }
  const size_t header = block.data - 4;
  check_code_block_model(*model, block.image->data() + header, header,
                         block.image->data() + block.data, block.length, false);
}

// Data blocks from p on, as long as one stands there and p is below limit.
// Returns the place of the last one (npos for none).
size_t take_data_blocks(const Bytes& image, size_t& p, size_t limit) {
  size_t last = std::string::npos;
  while (p + 2 <= limit && p + 2 <= image.size() && image[p] == 0xAA && image[p + 1] == 0x55) {
    require(p + 6 <= image.size(), "a data block header runs past its image");
    last = p;
    p += 6 + le16(image, p + 2);
    require(p <= image.size(), "a data block runs past its image");
  }
  return last;
}

bool is_end_marker(const Bytes& image, size_t p) {
  return p + 6 <= image.size() && image[p] == 0x55 && image[p + 1] == 0xAA &&
         image[p + 2] == 0xAA && image[p + 3] == 0x55;
}

// The end marker at p sums the bytes from start to p; the bytes from
// zeroed on, count of them, count as 0 (data filled in after the sum).
void check_end_marker(const Bytes& image, size_t start, size_t p, size_t zeroed = 0,
                      size_t count = 0) {
  require(is_end_marker(image, p), "no end marker behind the data blocks");
  unsigned sum = 0;
  for (size_t i = start; i < p; ++i)
    if (i < zeroed || i >= zeroed + count) sum += image[i];
  require((sum & 0xFFFF) == le16(image, p + 4), "end marker sum differs");
}

struct Keystream {
  bool on = false;
  AesContext context;
};

void check_code_blocks(const CodeBlock& ramcode, const CodeBlock* fwram, Keystream& cipher) {
  for (const CodeBlock* block : {&ramcode, fwram}) {
    if (block == nullptr) continue;
    if (cipher.on)
      check_encrypted_code_block(*block, cipher.context);
    else
      check_plain_code_block(*block);
  }
}

// The OTP image's CRC-16 at p over the bytes from offset 2, or the CRC
// escape block and the CRC over it, ending at end (anywhere when end is 0).
// Returns the OTP length behind it, 0 when neither stands at p.
size_t otp_crc_end(const Bytes& otp, size_t p, size_t end) {
  if (p + 2 > otp.size()) return 0;
  const unsigned crc = bitwise_crc16(otp.data() + 2, p - 2);
  if (crc != 0x55AA && crc == be16(otp, p) && (end == 0 || end == p + 2)) return p + 2;
  static const unsigned char kEscape[] = {0xAA, 0x55, 0x00, 0x00, 0x35, 0x12};
  if (crc == 0x55AA && (end == 0 || end == p + 8) && p + 8 <= otp.size() &&
      std::memcmp(&otp[p], kEscape, 6) == 0 &&
      bitwise_crc16(otp.data() + 2, p + 4) == be16(otp, p + 6))
    return p + 8;
  return 0;
}

void check_images(const Settings& settings, const std::string* out_rom) {
  const Bytes image = read_image_file(settings.image_file_name);
  const Bytes otp = read_image_file("otp.dat");
  const bool flash = settings.image_kind == kFlashImage;
  const int placement = settings.placement_flags;
  const bool encrypted = settings.encryption_flag;
  const bool keep_first_byte = (settings.out_rom_reader_flags & kWordsLowByteFirst) != 0;

  // Heads: image header, IV, both code blocks.
  const size_t kind = flash ? 3 : 2;
  require(image.size() >= kind + 2 && image[kind - 1] == kind, "image header differs");
  for (size_t i = 0; i + 1 < kind; ++i) require(image[i] == 0, "image header differs");
  size_t p = kind;
  size_t q = 0;
  Keystream cipher;
  if (encrypted) {
    require(image.size() >= p + kIvSize, "image shorter than its IV");
    unsigned char key[kKeySize];
    std::memcpy(key, settings.key_buffer, kKeySize);
    for (int i = settings.key_length; i < kKeySize; ++i) key[i] = 0;
    require(otp.size() == static_cast<size_t>(settings.otp_size), "otp.dat is not otp size long");
    unsigned char place[kKeySize];
    std::memcpy(place, key, kKeySize);
    // Bit 7 of the first byte is set over the key when the key begins it.
    if (otp.size() == kKeySize && !keep_first_byte) place[0] |= 0x80;
    require(std::memcmp(&otp[otp.size() - kKeySize], place, kKeySize) == 0,
            "the key is not in the last bytes of the OTP image");
    make_aes_tables();
    expand_aes_key(cipher.context, key, kKeySize);
    std::memcpy(cipher.context.feedback_register, &image[p], kIvSize);
    cipher.on = true;
    p += kIvSize;
  }
  if (placement != 0) {
    require(otp.size() >= 2 && otp[1] == 0x02, "OTP header differs");
    const unsigned first = settings.otp_config_byte | (encrypted && !keep_first_byte ? 0x80 : 0);
    require(otp[0] == first, "OTP config byte differs");
    q = 2;
    if (encrypted) {
      require(otp.size() >= q + kIvSize && std::memcmp(&otp[q], &image[kind], kIvSize) == 0,
              "the OTP image holds another IV");
      q += kIvSize;
    }
  } else if (encrypted) {
    require((otp[0] & 0x80) != 0 || keep_first_byte, "bit 7 of the OTP image is clear");
  }
  CodeBlock ramcode;
  if ((placement & kPatchCodeToOtp) != 0) {
    ramcode = take_code_block(otp, q);
    take_empty_code_block(image, p);
  } else {
    ramcode = take_code_block(image, p);
  }
  CodeBlock fwram;
  if (!settings.no_c51_code_flag) {
    if ((placement & kC51CodeToOtp) != 0) {
      fwram = take_code_block(otp, q);
      take_empty_code_block(image, p);
    } else {
      fwram = take_code_block(image, p);
    }
  }
  check_code_blocks(ramcode, settings.no_c51_code_flag ? nullptr : &fwram, cipher);

  // The image: data blocks, XIP offset block, end marker, 0xFF, zcode
  // banks, out.rom, fill, CRC-16.
  const size_t image_data = p;
  const size_t last = take_data_blocks(image, p, image.size());
  if (settings.bank_mode != 0 || flash) {
    require(last != std::string::npos && le16(image, last + 2) == 3,
            "no XIP offset block in front of the end marker");
    check_end_marker(image, image_data, p, last + 6, 3);
    p += 6;
    require(p < image.size() && image[p] == 0xFF, "no 0xFF behind the end marker");
    ++p;
    const size_t xip = image[last + 6] | (image[last + 7] << 8) | (image[last + 8] << 16);
    require(xip >= p + 4 && (settings.bank_mode != 0 || xip == p + 4),
            "the XIP offset lies in front of the banks");
    p = xip - 4;
    check_out_rom_block(take_code_block(image, p), settings, out_rom);
  } else {
    check_end_marker(image, image_data, p);
    p += 6;
  }
  if (settings.eeprom_size > 0)
    require(image.size() == static_cast<size_t>(settings.eeprom_size),
            "image is not eeprom size long");
  else
    require(image.size() == p + 2, "bytes behind the image's last block");
  require(image.size() >= p + 2, "image fill runs past the image");
  for (size_t i = p; i + 2 < image.size(); ++i) require(image[i] == 0xFF, "image fill is not 0xFF");
  const size_t crc_at = image.size() - 2;
  require(bitwise_crc16(image.data() + kind, crc_at - kind) == be16(image, crc_at),
          "image CRC differs");

  // The OTP image: its data blocks, in a flash image its own XIP offset
  // block, end marker, 0xFF and out.rom block, then its CRC-16.
  const size_t otp_data = q;
  if (placement == 0) {
    // The OTP length counts four bytes that no step writes; encrypted,
    // otp.dat runs on to the key and says nothing of the length.
    if (!encrypted) {
      require(otp.size() >= 4, "OTP image shorter than its unwritten tail");
      take_data_blocks(otp, q, otp.size() - 4);
      require(q == otp.size() - 4, "OTP data blocks do not end the OTP image");
    }
    return;
  }
  // Without the encryption flag otp.dat ends with the CRC.
  const size_t crc_end = encrypted ? 0 : otp.size();
  size_t end = 0;
  if (flash) {
    const size_t xip_block = take_data_blocks(otp, q, otp.size());
    require(xip_block != std::string::npos && le16(otp, xip_block + 2) == 2,
            "no XIP offset block in the OTP image");
    check_end_marker(otp, otp_data, q);
    q += 6;
    require(q < otp.size() && otp[q] == 0xFF, "no 0xFF behind the OTP end marker");
    ++q;
    require(le16(otp, xip_block + 6) == ((q + 4) & 0xFFFF), "OTP XIP offset differs");
    check_out_rom_block(take_code_block(otp, q), settings, out_rom);
    end = otp_crc_end(otp, q, crc_end);
  } else if (!encrypted) {
    // Data blocks up to the CRC, which ends otp.dat.
    while (end == 0) {
      if (q + 2 == otp.size() || q + 8 == otp.size()) end = otp_crc_end(otp, q, crc_end);
      if (end == 0) {
        const size_t before = q;
        take_data_blocks(otp, q, q + 2);
        require(q != before, "OTP data blocks do not reach the OTP CRC");
      }
    }
  } else {
    // otp.dat runs on to the key: the first place where the CRC holds ends
    // the data blocks.
    while ((end = otp_crc_end(otp, q, 0)) == 0) {
      const size_t before = q;
      take_data_blocks(otp, q, q + 2);
      require(q != before, "OTP data blocks do not reach the OTP CRC");
    }
  }
  require(end != 0, "OTP CRC differs");
  if (!encrypted)
    require(end == otp.size(), "bytes behind the OTP CRC");
  else
    require(end + kKeySize <= otp.size(), "OTP content reaches into the key");
}

// The names in a folder.
std::set<std::string> listing(const char* folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    names.insert(entry.path().filename().string());
  return names;
}

// The temporary files of outputs among names: an output is written to one
// of these until the run commits or discards it.
size_t temporary_files(const std::set<std::string>& names) {
  size_t count = 0;
  for (const std::string& name : names) count += name.rfind(".romsmith-", 0) == 0 ? 1 : 0;
  return count;
}

// `romsmith` and the words, as main gets them.
struct CommandLine {
  std::vector<std::string> words;
  std::vector<char*> argv;

  explicit CommandLine(std::vector<std::string> arguments) : words(std::move(arguments)) {
    words.insert(words.begin(), "romsmith");
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words.size()); }
};

// The argument words of the first part, -e values cut short.
std::vector<std::string> argument_words(const std::string& part) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start <= part.size() && words.size() < kMaxWords) {
    size_t end = part.find('\n', start);
    if (end == std::string::npos) end = part.size();
    words.push_back(part.substr(start, end - start));
    start = end + 1;
  }
  // An option that takes a value takes the next word, whatever it is.
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.size() < 2 || word[0] != '-' || std::strchr("kieort", word[1]) == nullptr) continue;
    if (i + 1 < words.size() && word[1] == 'e' && words[i + 1].size() > kMaxEepromValue)
      words[i + 1].resize(kMaxEepromValue);
    ++i;
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  empty_scratch_directory();
  reset_run_state();
  // As at the start of a process: both buffers zero where a run may write.
  std::memset(image_buffer, 0, kTouchedImageBytes);
  std::memset(otp_buffer, 0, kOtpBufferSize);

  const std::vector<std::string> parts =
      split_input(data, size, kPartSeparator, 1 + std::size(kInputNames));
  std::set<std::string> inputs;
  std::set<std::string> format_inputs;
  std::vector<std::pair<const char*, std::string>> written;
  std::optional<std::string> out_rom;
  for (size_t i = 0; i < std::size(kInputNames); ++i) {
    if (i + 1 >= parts.size() || parts[i + 1].empty()) continue;
    const std::string bytes = parts[i + 1] == kEmptyFile ? std::string() : parts[i + 1];
    write_input_file(kInputNames[i], &bytes);
    written.emplace_back(kInputNames[i], bytes);
    if (std::strcmp(kInputNames[i], "out.rom") == 0) out_rom = bytes;
    const std::filesystem::path path(kInputNames[i]);
    (path.has_parent_path() ? format_inputs : inputs).insert(path.filename().string());
  }

  // The settings that the run reads, taken by a reading of its own.
  CommandLine line(argument_words(parts[0]));
  Settings settings;
  int options_end;
  try {
    options_end = read_options(line.argc(), line.argv.data(), settings);
  } catch (const RunRefused&) {
    options_end = kExitFailure;
  }
  reset_run_state();

  int status;
  try {
    status = run_romsmith(line.argc(), line.argv.data());
  } catch (const RunRefused&) {
    status = kExitFailure;
  }
  // Resetting the run state discards pending outputs, so the folders are
  // listed first.
  std::set<std::string> left = listing(".");
  const std::set<std::string> format_left = listing("../format");
  require(temporary_files(left) == 0 && temporary_files(format_left) == 0,
          "a run left a temporary file");
  reset_run_state();

  require(status == kExitSuccess || status == kExitFailure || status == kExitBadOption,
          "exit code outside 0, 1 and 2");
  if (options_end != kRunImages)
    require(status == options_end, "the run ended otherwise than its options say");
  require(format_left == format_inputs, "the run changed the format folder");
  if (status == kExitSuccess && options_end == kRunImages) {
    require(left.erase("otp.dat") == 1, "a finished run left no otp.dat");
    require(left.erase(settings.image_file_name) == 1, "a finished run left no image file");
    check_images(settings, out_rom ? &*out_rom : nullptr);
  } else {
    for (const char* name : kImageFiles)
      require(inputs.count(name) == 0 && left.count(name) == 0,
              "a run that built no images left an image file");
    // Nothing of a run that did not finish is committed: zcode.rom, which
    // it may have written from program.lis, is as it was too.
    for (const auto& [name, bytes] : written)
      require(read_file(name) == bytes, "a run that built no images changed a file");
  }
  // zcode.rom is an output beside the images when the banks come from
  // program.lis, an input otherwise.
  left.erase("zcode.rom");
  inputs.erase("zcode.rom");
  require(left == inputs, "a run left files other than its outputs");
  return 0;
}
