#include "listing.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "crc16.h"
#include "diagnostics.h"
#include "final_outputs.h"
#include "line_reader.h"
#include "number_text.h"
#include "record_file.h"
#include "run_files.h"
#include "same_file.h"
#include "text_output.h"

namespace {

constexpr long long kRecordStride = 34;  // a record's place in the ucode file: 32 digits and CR LF
constexpr uint32_t kLastRomAddress = 0x7FFE;  // the check word takes 0x7FFF
constexpr uint32_t kLastQuietRamAddress = 0x7FF;
constexpr size_t kMaxListLine = 299;      // a longer list line ends the reading
constexpr size_t kRecordReadLength = 33;  // the most characters read of one record

// A line that contains "org" decides the section anew: RAM when the address
// text behind the first "org " begins with 0x0000.
void OrgTest(const char* line, bool& ramSection) {
  constexpr char kOrg[] = "org ";
  constexpr char kRamAddress[] = "0x0000";
  constexpr size_t kOrgLength = sizeof kOrg - 1;
  constexpr size_t kRamAddressLength = sizeof kRamAddress - 1;
  const char* org = std::strstr(line, "org");
  if (org == nullptr) return;
  ramSection = std::strlen(org) >= kOrgLength + kRamAddressLength &&
               std::memcmp(org + kOrgLength, kRamAddress, kRamAddressLength) == 0;
}

// Instruction line: "0x<address> <line number> <text>".
const char* InstructionText(const char* line) {
  const char* blank = std::strchr(line, ' ');
  if (blank != nullptr) blank = std::strchr(blank + 1, ' ');
  return blank != nullptr ? blank + 1 : "";
}

// Label line: ':', blanks, the line number, one blank, the text.
const char* LabelText(const char* line) {
  const char* p = line + 1;
  while (*p == ' ') ++p;
  while (*p != '\0' && *p != ' ') ++p;
  return *p == ' ' ? p + 1 : p;
}

// The word of record address: its leading binary digits. A record at or
// beyond the end of the file gives 0, and once a read has found nothing the
// file has failed, so every later record gives 0 as well. A read that the
// disk refuses ends the run.
uint32_t ReadRecord(platform::RecordFile& ucode, uint32_t address) {
  const char* record = nullptr;
  const size_t size =
      ucode.Read(static_cast<uint64_t>(address) * kRecordStride, kRecordReadLength, &record);
  if (ucode.ReadFailed()) FatalError(fatalSystemError);
  return platform::BinaryDigitRun(record, size);
}

// The word's four bytes, the most significant first.
int FeedWord(int crc, uint32_t word) {
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(word >> 24), static_cast<unsigned char>(word >> 16),
      static_cast<unsigned char>(word >> 8), static_cast<unsigned char>(word)};
  return Crc16Bytes(crc, bytes, sizeof bytes);
}

// The lines "%04x %08x %s\n", "%08x\n" and "%s\n", formatted by hand: a
// printf per line would cost more than the rest of the step.
// A list line's text has at most kMaxListLine characters: the whole line
// is formatted straight into the output's buffer.
void WriteInstructionLine(platform::TextOutput& out, uint32_t address, uint32_t word,
                          const char* text) {
  const size_t length = std::strlen(text);
  char* end = platform::PutHex(out.Space(length + 32), address, 4);
  *end++ = ' ';
  end = platform::PutHex(end, word, 8);
  *end++ = ' ';
  std::memcpy(end, text, length);
  out.Commit(platform::TextOutput::PutLineEnd(end + length));
}

void WriteWordLine(platform::TextOutput& out, uint32_t word) {
  out.Commit(platform::TextOutput::PutLineEnd(platform::PutHex(out.Space(10), word, 8)));
}

void WriteTextLine(platform::TextOutput& out, const char* text) {
  const size_t length = std::strlen(text);
  char* end = out.Space(length + 2);
  std::memcpy(end, text, length);
  out.Commit(platform::TextOutput::PutLineEnd(end + length));
}

void CreateOutput(platform::TextOutput& file, const char* name, FatalCode fatalCode) {
  if (!CreateFinalOutput(file, name, fatalCode)) FatalError(fatalCode);
}

void CloseOutput(platform::TextOutput& file, FatalCode fatalCode) {
  if (!file.Close()) FatalError(fatalCode);
}

}  // namespace

void WriteProgramFiles(const char* listFileName, const char* ucodeFileName) {
  platform::LineReader list;
  const platform::LineReader::Status listStatus = list.Load(listFileName);
  const bool listRead = listStatus == platform::LineReader::kLoaded;
  std::printf("file %s\n", ucodeFileName);
  std::fflush(stdout);

  // The code generator refused a ucode file that leads to a final output;
  // one named like an output is refused here too, before the guard sees
  // it. The final outputs are temporary files committed at the end of the
  // run, so none could destroy the ucode file while it is read; but the
  // guard would name the pair on the error stream and end with the fatal
  // code of that output, where this refusal is the bin file's code alone.
  for (const char* output : kFinalOutputNames)
    if (SameFile(ucodeFileName, output)) FatalError(fatalCreateBinFile);

  platform::RecordFile ucode;
  ucode.Open(ucodeFileName);
  // The outputs must not be written over the two files read here.
  if (listStatus == platform::LineReader::kLoaded) RecordReadBack(list.Identity(), listFileName);
  if (ucode.IsOpen()) RecordReadBack(ucode.Identity(), ucodeFileName);
  platform::TextOutput programLis;
  platform::TextOutput romcode;
  platform::TextOutput ramcode;
  CreateOutput(programLis, "program.lis", fatalCreateListFile);
  CreateOutput(romcode, "romcode.rom", fatalCreateBinFile);
  CreateOutput(ramcode, "ramcode.rom", fatalCreateBinFile);
  if (listStatus == platform::LineReader::kReadError) FatalError(fatalOpenListFile);

  int crc = kCrc16Start;
  bool ramSection = false;
  bool anyInstruction = false;
  uint32_t lastRamAddress = 0;
  uint32_t lastAddress = 0;
  // The read at the end of the file yields an empty line, which is handled
  // like any other; a line longer than 299 characters ends the reading.
  // A list file that cannot be read gives no line at all.
  for (bool more = listRead; more;) {
    const platform::LineReader::Line read = list.NextLine(kMaxListLine);
    const char* const line = read.text;
    more = read.end == platform::LineReader::kLineEnd ||
           (read.end == platform::LineReader::kEndOfFile && read.length != 0);
    OrgTest(line, ramSection);
    if (line[0] == '0' && line[1] == 'x') {
      const uint32_t address = platform::HexDigitRun(line + 2);
      const uint32_t word = ReadRecord(ucode, address);
      WriteInstructionLine(programLis, address, word, InstructionText(line));
      if (ramSection) {
        WriteWordLine(ramcode, word);
        lastRamAddress = address;
      } else {
        WriteWordLine(romcode, word);
        crc = FeedWord(crc, word);
      }
      lastAddress = address;
      anyInstruction = true;
    } else if (line[0] == ':') {
      programLis.PutLineEnd();
      WriteTextLine(programLis, LabelText(line));
    } else {
      WriteTextLine(programLis, line);
    }
  }

  std::printf("last ram addr is %x %s, rom addr is %x\n", lastRamAddress,
              lastRamAddress > kLastQuietRamAddress ? "Warning!!" : "", lastAddress);
  std::fflush(stdout);

  // Zero words up to 0x7FFE (without any instruction, address 0 is free as
  // well), written and fed to the CRC all at once.
  const uint32_t zeroWords = (anyInstruction ? 0 : 1) +
                             (lastAddress < kLastRomAddress ? kLastRomAddress - lastAddress : 0);
  char zeroLine[10];
  platform::TextOutput::PutLineEnd(platform::PutHex(zeroLine, 0, 8));
  romcode.WriteRepeated(zeroLine, sizeof zeroLine, zeroWords);
  crc = Crc16ZeroBytes(crc, 4ull * zeroWords);
  crc = Crc16Step(Crc16Step(crc, 0), 0);
  WriteWordLine(romcode, static_cast<uint32_t>(crc));

  ucode.Close();
  CloseOutput(programLis, fatalCreateListFile);
  CloseOutput(romcode, fatalCreateBinFile);
  CloseOutput(ramcode, fatalCreateBinFile);
}
