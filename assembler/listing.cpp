#include "listing.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "crc16.h"
#include "diagnostics.h"
#include "run_files.h"
#include "same_file.h"
#include "text_file.h"
#include "ucforge_number_text.h"

namespace {

constexpr long long kRecordLength = 34;       // 32 digits and CR LF on disk
constexpr uint32_t kLastRomAddress = 0x7FFE;  // the check word takes 0x7FFF
constexpr uint32_t kLastQuietRamAddress = 0x7FF;
constexpr int kListLineSize = 300;
constexpr int kRecordSize = 34;  // 33 characters and the NUL

const char* const kOutputNames[] = {"program.lis", "romcode.rom", "ramcode.rom"};

// A line that contains "org" decides the section anew: RAM when the address
// text behind the first "org " begins with 0x0000.
void OrgTest(const char* line, bool& ramSection) {
  const char* org = std::strstr(line, "org");
  if (org == nullptr) return;
  ramSection = std::strlen(org) >= 10 && std::memcmp(org + 4, "0x0000", 6) == 0;
}

uint32_t HexNumber(const char* text) {
  uint32_t value = 0;
  for (int digit; (digit = DigitValueOf(*text)) >= 0; ++text)
    value = value * 16 + static_cast<uint32_t>(digit);
  return value;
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

// The word of record address: its leading binary digits. A record beyond
// the end of the file gives 0, and the failed stream gives 0 from then on;
// a failed read ends the run.
uint32_t ReadRecord(platform::TextFile& ucode, uint32_t address) {
  char record[kRecordSize];
  ucode.seekg(static_cast<long long>(address) * kRecordLength);
  const bool read = platform::read_piece(ucode, record, sizeof record);
  if (ucode.read_failed()) FatalError(fatalSystemError);
  if (!read) return 0;
  uint32_t word = 0;
  for (const char* p = record; *p == '0' || *p == '1'; ++p)
    word = (word << 1) | static_cast<uint32_t>(DigitValueOf(*p));
  return word;
}

int FeedWord(int crc, uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8)
    crc = Crc16Step(crc, static_cast<int>((word >> shift) & 0xFFu));
  return crc;
}

// The lines "%04x %08x %s\n", "%08x\n" and "%s\n", formatted by hand: a
// printf per line would cost more than the rest of the step.
void WriteInstructionLine(std::ostream& out, uint32_t address, uint32_t word, const char* text) {
  char head[24];
  char* end = PutHex(head, address, 4);
  *end++ = ' ';
  end = PutHex(end, word, 8);
  *end++ = ' ';
  out.write(head, end - head);
  out.write(text, static_cast<std::streamsize>(std::strlen(text)));
  out.put('\n');
}

void WriteWordLine(std::ostream& out, uint32_t word) {
  char line[9];
  PutHex(line, word, 8);
  line[8] = '\n';
  out.write(line, sizeof line);
}

void WriteTextLine(std::ostream& out, const char* text) {
  out.write(text, static_cast<std::streamsize>(std::strlen(text)));
  out.put('\n');
}

void CreateOutput(platform::TextFile& file, const char* name, FatalCode fatalCode) {
  if (!CreateOutputFile(file, name, OutputUse::kFinal)) FatalError(fatalCode);
}

void CloseOutput(platform::TextFile& file, FatalCode fatalCode) {
  file.close();
  if (file.fail()) FatalError(fatalCode);
}

}  // namespace

void WriteProgramFiles(const char* listFileName, const char* ucodeFileName) {
  platform::TextFile list(listFileName, std::ios::in);
  std::printf("file %s\n", ucodeFileName);
  std::fflush(stdout);

  // Writing an output would destroy the ucode file before it is read.
  for (const char* output : kOutputNames)
    if (SameFile(ucodeFileName, output)) FatalError(fatalCreateBinFile);

  platform::TextFile ucode(ucodeFileName, std::ios::in);
  // The outputs must not be written over the two files read here.
  RecordReadBack(list, listFileName);
  RecordReadBack(ucode, ucodeFileName);
  platform::TextFile programLis;
  platform::TextFile romcode;
  platform::TextFile ramcode;
  CreateOutput(programLis, "program.lis", fatalCreateListFile);
  CreateOutput(romcode, "romcode.rom", fatalCreateBinFile);
  CreateOutput(ramcode, "ramcode.rom", fatalCreateBinFile);

  int crc = 0xFFFF;
  bool ramSection = false;
  bool anyInstruction = false;
  uint32_t lastRamAddress = 0;
  uint32_t lastAddress = 0;
  char line[kListLineSize];
  // The read at the end of the file yields an empty line, which is handled
  // like any other; a line longer than 299 characters ends the reading.
  while (!list.fail()) {
    line[0] = '\0';
    list.getline(line, sizeof line);
    OrgTest(line, ramSection);
    if (line[0] == '0' && line[1] == 'x') {
      const uint32_t address = HexNumber(line + 2);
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
      programLis.put('\n');
      WriteTextLine(programLis, LabelText(line));
    } else {
      WriteTextLine(programLis, line);
    }
  }
  if (list.read_failed()) FatalError(fatalOpenListFile);

  std::printf("last ram addr is %x %s, rom addr is %x\n", lastRamAddress,
              lastRamAddress > kLastQuietRamAddress ? "Warning!!" : "", lastAddress);
  std::fflush(stdout);

  // Without any instruction, address 0 is free as well.
  if (!anyInstruction) {
    WriteWordLine(romcode, 0);
    crc = FeedWord(crc, 0);
  }
  for (; lastAddress < kLastRomAddress; ++lastAddress) {
    WriteWordLine(romcode, 0);
    crc = FeedWord(crc, 0);
  }
  crc = Crc16Step(Crc16Step(crc, 0), 0);
  WriteWordLine(romcode, static_cast<uint32_t>(crc));

  list.close();
  ucode.close();
  CloseOutput(programLis, fatalCreateListFile);
  CloseOutput(romcode, fatalCreateBinFile);
  CloseOutput(ramcode, fatalCreateBinFile);
}
