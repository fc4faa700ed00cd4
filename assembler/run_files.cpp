#include "run_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

platform::RunFiles runFiles;

namespace {

void ReportSameFile(const char* output, const char* input) {
  std::fprintf(stderr, "%s is the same file as %s\n", output, input);
  std::fflush(stderr);
}

// The first file of the working directory, in name order, whose name ends
// in ".meta" and that is the given file; empty when there is none. Any of
// them can be a format file of the run.
std::string MetaFileThatIs(const platform::FileIdentity& identity) {
  constexpr std::string_view kSuffix = ".meta";
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(".", error), end; !error && entry != end;
       entry.increment(error)) {
    std::string name = entry->path().filename().string();
    if (name.size() >= kSuffix.size() &&
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
      names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    if (platform::IdentityOfName(name.c_str()).SameFileAs(identity)) return name;
  return std::string();
}

// The output just opened under name, unemptied: false, after the line that
// names the input it is, when it must not be written over.
bool AcceptOutput(int descriptor, const char* name, OutputUse use) {
  const platform::FileIdentity identity = platform::IdentityOf(descriptor);
  const char* input = runFiles.AddOutput(name, identity, use != OutputUse::kFinal);
  if (input != nullptr) {
    ReportSameFile(name, input);
    return false;
  }
  if (use == OutputUse::kLog) {
    const std::string formatFile = MetaFileThatIs(identity);
    if (!formatFile.empty()) {
      ReportSameFile(name, formatFile.c_str());
      return false;
    }
  }
  return true;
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
