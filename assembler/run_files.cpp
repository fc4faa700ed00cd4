#include "run_files.h"

#include <cstdio>

platform::RunFiles runFiles;

namespace {

void ReportSameFile(const char* output, const char* input) {
  std::fprintf(stderr, "%s is the same file as %s\n", output, input);
  std::fflush(stderr);
}

}  // namespace

bool CreateOutputFile(platform::TextFile& file, const char* name, OutputUse use) {
  file.open_unemptied(name);
  if (!file.is_open()) return false;
  const char* input =
      runFiles.AddOutput(name, platform::IdentityOf(file.descriptor()), use == OutputUse::kGuarded);
  if (input != nullptr) {
    ReportSameFile(name, input);
    file.close();
    return false;
  }
  return file.empty();
}

bool CreateOutputFile(platform::TextOutput& file, const char* name, OutputUse use) {
  if (!file.CreateUnemptied(name)) return false;
  const char* input =
      runFiles.AddOutput(name, platform::IdentityOf(file.descriptor()), use == OutputUse::kGuarded);
  if (input != nullptr) {
    ReportSameFile(name, input);
    file.Close();
    return false;
  }
  return file.Empty();
}

bool CheckInputFile(const platform::TextFile& file, const char* name) {
  return CheckInputFile(platform::IdentityOf(file.descriptor()), name);
}

bool CheckInputFile(const platform::FileIdentity& identity, const char* name) {
  const char* output = runFiles.AddInput(name, identity);
  if (output == nullptr) return true;
  ReportSameFile(output, name);
  return false;
}

void RecordReadBack(const platform::TextFile& file, const char* name) {
  if (file.is_open()) RecordReadBack(platform::IdentityOf(file.descriptor()), name);
}

void RecordReadBack(const platform::FileIdentity& identity, const char* name) {
  runFiles.AddReadBack(name, identity);
}
