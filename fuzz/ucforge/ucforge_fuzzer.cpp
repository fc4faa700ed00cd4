// Fuzz target of the whole assembler. One input becomes a source file and
// up to two format files that the source may include, and runs through
// every phase (preprocessor, both parser passes, code generator, final
// step) in a scratch directory, as `ucforge prog` would, with or without
// the log option (ucforge_input.h says how).
//
// A fatal end of the run is a defined outcome, not a finding: the end
// handler throws it back here instead of ending the process. Output files
// are capped at kMaxFileBytes, so an instruction at a high address ends in
// a failed write (fatal -6) instead of gigabytes of filler records.
//
// Every run must end with 0, with 1 (syntax errors) or with a named fatal
// code. A run that ends with 0 or 1 has written its final files: the check
// word of romcode.rom must be the CRC-16 of its words, and the words of
// program.lis, line for line of the list file, must be those of
// romcode.rom and ramcode.rom in order.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "diagnostics.h"
#include "preprocessor.h"
#include "ucforge_input.h"

namespace {

// Just above the ucode file of a program that fills the ROM (0x7FFF records
// of 34 bytes): such a program completes, one beyond the ROM ends in the
// failed write soon.
constexpr rlim_t kMaxFileBytes = 1280 << 10;

// romcode.rom: ROM words up to address 0x7FFE, then the check word.
constexpr uint32_t kLastRomAddress = 0x7FFE;
constexpr size_t kMaxListLine = 299;  // the final step reads no longer list line

std::filesystem::path scratch;

void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(scratch, ignored);
}

// Everything a run leaves behind goes, so that each input starts alike.
void EmptyScratch() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(scratch, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

// Standard error as the process got it: -close_fd_mask=2 sends descriptor
// 2 to /dev/null after LLVMFuzzerInitialize, and a broken check must still
// say which it is.
int checkMessages = STDERR_FILENO;

[[noreturn]] void Broken(const char* what) {
  dprintf(checkMessages, "invariant broken: %s\n", what);
  std::abort();
}

void Require(bool holds, const char* what) {
  if (!holds) Broken(what);
}

// The whole file in one read into bytes, whose room stays from input to
// input (empty when the file cannot be read).
const std::string& ReadFile(const char* name, std::string& bytes) {
  bytes.clear();
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  if (!in) return bytes;
  bytes.resize(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::string ReadFile(const char* name) {
  std::string bytes;
  return ReadFile(name, bytes);
}

// The lines of a file, each ended by end; a last line without it counts.
std::vector<std::string> Lines(const std::string& text, const char* end) {
  std::vector<std::string> lines;
  const size_t length = std::strlen(end);
  for (size_t start = 0; start < text.size();) {
    size_t stop = text.find(end, start);
    if (stop == std::string::npos) stop = text.size();
    lines.push_back(text.substr(start, stop - start));
    start = stop + length;
  }
  return lines;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

uint32_t HexValue(const std::string& digits) {
  uint32_t value = 0;
  for (char c : digits)
    value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  return value;
}

// A line of romcode.rom or ramcode.rom at text: eight lowercase
// hexadecimal digits and CR LF.
uint32_t WordLine(const char* text) {
  uint32_t value = 0;
  for (int i = 0; i < 8; ++i) {
    const char c = text[i];
    Require(IsHex(c), "a ROM word line is not eight digits");
    value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  Require(text[8] == '\r' && text[9] == '\n', "a ROM word line does not end in CR LF");
  return value;
}

// The words of a file of word lines into words. Most lines of romcode.rom
// are its zero fill, compared whole.
void WordLines(const std::string& text, std::vector<uint32_t>& words) {
  static const char kZeroLine[] = "00000000\r\n";
  Require(text.size() % 10 == 0, "a ROM word file has a broken line");
  words.clear();
  for (size_t i = 0; i < text.size(); i += 10)
    words.push_back(std::memcmp(&text[i], kZeroLine, 10) == 0 ? 0 : WordLine(&text[i]));
}

// CRC-16/CCITT-FALSE: polynomial 0x1021, register from 0xFFFF, most
// significant bit first, no final exclusive-or; a table of the byte steps,
// each worked out bit by bit.
unsigned CrcByte(unsigned crc, unsigned byte) {
  static const std::vector<unsigned> table = [] {
    std::vector<unsigned> steps(256);
    for (unsigned n = 0; n < 256; ++n) {
      unsigned r = n << 8;
      for (int bit = 0; bit < 8; ++bit)
        r = (r & 0x8000) != 0 ? ((r << 1) ^ 0x1021) & 0xFFFF : (r << 1) & 0xFFFF;
      steps[n] = r;
    }
    return steps;
  }();
  return ((crc << 8) & 0xFFFF) ^ table[(crc >> 8) ^ (byte & 0xFF)];
}

// The register after the four bytes of a zero word, from each register.
unsigned CrcZeroWord(unsigned crc) {
  static const std::vector<uint16_t> table = [] {
    std::vector<uint16_t> after(65536);
    for (unsigned r = 0; r < 65536; ++r)
      after[r] = static_cast<uint16_t>(CrcByte(CrcByte(CrcByte(CrcByte(r, 0), 0), 0), 0));
    return after;
  }();
  return table[crc];
}

// romcode.rom: every line a word, the last the check word over the words'
// bytes, most significant first, and two zero bytes.
const std::vector<uint32_t>& CheckRomcode() {
  static std::string text;
  static std::vector<uint32_t> words;
  WordLines(ReadFile("romcode.rom", text), words);
  Require(!words.empty(), "romcode.rom has no check word");
  const uint32_t check = words.back();
  words.pop_back();
  unsigned crc = 0xFFFF;
  for (uint32_t word : words) {
    if (word == 0) {
      crc = CrcZeroWord(crc);
      continue;
    }
    for (int shift = 24; shift >= 0; shift -= 8) crc = CrcByte(crc, (word >> shift) & 0xFF);
  }
  crc = CrcByte(CrcByte(crc, 0), 0);
  Require(check == crc, "the check word of romcode.rom differs from the CRC of its words");
  return words;
}

// An instruction line of program.lis: the address, its word. Returns false
// when the line has no such form.
bool InstructionLine(const std::string& line, uint32_t& address, uint32_t& word) {
  const size_t blank = line.find(' ');
  if (blank == std::string::npos || blank < 4 || blank > 8 || line.size() < blank + 10 ||
      line[blank + 9] != ' ')
    return false;
  for (size_t i = 0; i < blank + 9; ++i)
    if (i != blank && !IsHex(line[i])) return false;
  address = HexValue(line.substr(0, blank));
  word = HexValue(line.substr(blank + 1, 8));
  return true;
}

// program.lis against the list file it was made from, and its words
// against romcode.rom (the ROM words before the fill) and ramcode.rom.
void CheckProgramFiles(const std::vector<uint32_t>& romWords) {
  std::error_code missing;
  if (!std::filesystem::is_regular_file(chListFileName, missing)) return;  // no lines at all
  const std::string list = ReadFile(chListFileName);
  const std::vector<std::string> listing = Lines(ReadFile("program.lis"), "\r\n");
  std::vector<uint32_t> ramWords;
  WordLines(ReadFile("ramcode.rom"), ramWords);

  // List lines as the final step reads them: LF ends a line, a CR in front
  // of it goes with it; a line is taken up to its first NUL.
  std::vector<std::string> listLines;
  for (std::string line : Lines(list, "\n")) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxListLine) return;  // the reading ends inside it
    listLines.push_back(line.substr(0, line.find('\0')));
  }
  listLines.emplace_back();  // the read at the end yields an empty line

  bool ramSection = false;
  bool anyInstruction = false;
  uint32_t lastAddress = 0;
  size_t rom = 0;
  size_t ram = 0;
  size_t at = 0;
  for (const std::string& line : listLines) {
    const char* org = std::strstr(line.c_str(), "org");
    // The first "org" decides the section: RAM when 0x0000 begins four
    // characters behind it.
    if (org != nullptr)
      ramSection = std::strlen(org) >= 10 && std::memcmp(org + 4, "0x0000", 6) == 0;
    Require(at < listing.size(), "program.lis ends before the list file");
    if (line.size() >= 2 && line[0] == '0' && line[1] == 'x') {
      uint32_t address, word;
      Require(InstructionLine(listing[at], address, word),
              "an instruction line of program.lis has no word");
      if (ramSection) {
        Require(ram < ramWords.size() && ramWords[ram++] == word,
                "ramcode.rom differs from the RAM words of program.lis");
      } else {
        Require(rom < romWords.size() && romWords[rom++] == word,
                "romcode.rom differs from the ROM words of program.lis");
      }
      lastAddress = address;
      anyInstruction = true;
      ++at;
    } else if (line[0] == ':') {
      Require(at + 1 < listing.size() && listing[at].empty(), "a label line has no empty line");
      at += 2;
    } else {
      ++at;
    }
  }
  Require(at == listing.size(), "program.lis runs on behind the list file");
  Require(ram == ramWords.size(), "ramcode.rom holds words that program.lis does not list");
  // Behind the ROM words, zero words up to address 0x7FFE.
  const size_t fill = (anyInstruction ? 0 : 1) +
                      (lastAddress < kLastRomAddress ? kLastRomAddress - lastAddress : 0);
  Require(romWords.size() == rom + fill, "romcode.rom's fill has another length");
  for (size_t i = rom; i < romWords.size(); ++i)
    Require(romWords[i] == 0, "romcode.rom's fill holds a word that is not zero");
}

bool IsDocumentedEnd(int code) {
  return code == 0 || code == 1 || (code <= -1 && code >= -kFatalCodes);
}

// Once, at the first input rather than at start-up, so that a -jobs parent,
// which runs no input, writes its job logs where it was started. Corpus and
// artifact paths must be absolute all the same.
void EnterScratch() {
  const char* base = std::getenv("TMPDIR");
  if (base == nullptr || *base == '\0') base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/ucforge-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  scratch = pattern;
  std::filesystem::current_path(scratch);
  std::atexit(RemoveScratch);

  // Syntax error lines are many; the console of the runs is not wanted.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();

  const rlimit cap{kMaxFileBytes, kMaxFileBytes};
  if (setrlimit(RLIMIT_FSIZE, &cap) != 0) std::abort();
  signal(SIGXFSZ, SIG_IGN);  // a write beyond the cap fails instead
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const int copy = dup(STDERR_FILENO);
  if (copy >= 0) checkMessages = copy;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (scratch.empty()) EnterScratch();
  if (size == 0) return 0;
  EmptyScratch();
  const int code = ucforge_input::Run(data, size);
  Require(IsDocumentedEnd(code), "the run ended with a code outside the documented ones");
  if (code == 0 || code == 1) CheckProgramFiles(CheckRomcode());
  return 0;
}
