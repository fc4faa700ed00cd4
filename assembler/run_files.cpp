#include "run_files.h"

#include <cstdio>

platform::RunFiles runFiles;

namespace {

void ReportSameFile(const char* output, const char* input) {
  std::fprintf(stderr, "%s is the same file as %s\n", output, input);
  std::fflush(stderr);
}

// The output just opened under name, unemptied: false, after the line that
// names the input it is, when it must not be written over.
bool AcceptOutput(int descriptor, const char* name, OutputUse use) {
  const char* input =
      runFiles.AddOutput(name, platform::IdentityOf(descriptor), use == OutputUse::kGuarded);
  if (input == nullptr) return true;
  ReportSameFile(name, input);
  return false;
}

}  // namespace

bool CreateOutputFile(platform::TextFile& file, const char* name, OutputUse use) {
  file.open_unemptied(name);
  if (!file.is_open()) return false;
  if (!AcceptOutput(file.descriptor(), name, use)) {
    file.close();
    return false;
  }
  return file.empty();
}

bool CreateOutputFile(platform::TextOutput& file, const char* name, OutputUse use) {
  if (!file.CreateUnemptied(name)) return false;
  if (!AcceptOutput(file.descriptor(), name, use)) {
    file.Close();
    return false;
  }
  return file.Empty();
}

bool CheckInputFile(const platform::FileIdentity& identity, const char* name) {
  const char* output = runFiles.AddInput(name, identity);
  if (output == nullptr) return true;
  ReportSameFile(output, name);
  return false;
}

void RecordReadBack(const platform::FileIdentity& identity, const char* name) {
  runFiles.AddReadBack(name, identity);
}
