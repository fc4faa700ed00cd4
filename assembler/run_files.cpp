#include "run_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "diagnostics.h"
#include "output_guard.h"
#include "pending_outputs.h"

platform::RunFiles runFiles;

namespace {

void ReportSameFile(const char* output, const char* input) {
  std::fprintf(stderr, "%s is the same file as %s\n", output, input);
  std::fflush(stderr);
}

// The first file of the working directory, in name order, whose name ends
// in ".meta" and that is the given file; nullptr when there is none. Any of
// them can be a format file of the run.
const char* MetaFileThatIs(const platform::FileIdentity& identity) {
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
  static std::string found;  // named by the refusal after this returns
  for (std::string& name : names) {
    if (platform::IdentityOfName(name.c_str()).SameFileAs(identity)) {
      found = std::move(name);
      return found.c_str();
    }
  }
  return nullptr;
}

// The descriptor of the output, open and emptied; -1 when it cannot be
// created, or after the line that says why it must not be written.
int Opened(const char* name, const platform::GuardedOutput& output) {
  if (output.status == platform::GuardedOutput::kSameFile) ReportSameFile(name, output.same_as);
  if (output.status == platform::GuardedOutput::kNoRegularFile) {
    std::fprintf(stderr, "%s is no regular file\n", name);
    std::fflush(stderr);
  }
  return output.descriptor;
}

int OpenOutput(const char* name, OutputUse use) {
  platform::OutputRules rules;
  rules.read_back = use != OutputUse::kLog;
  if (use != OutputUse::kReadBack) rules.check_existing = MetaFileThatIs;
  return Opened(name, platform::OpenGuardedOutput(runFiles, name, rules));
}

}  // namespace

bool CreateOutputFile(platform::TextFile& file, const char* name, OutputUse use) {
  file.Adopt(OpenOutput(name, use));
  return file.IsOpen();
}

bool CreateOutputFile(platform::TextOutput& file, const char* name, OutputUse use) {
  return file.Adopt(OpenOutput(name, use));
}

bool CreateFinalOutput(platform::TextOutput& file, const char* name, int fatalCode) {
  return file.Adopt(Opened(name, platform::OpenFinalOutput(runFiles, name, {}, fatalCode)));
}

void StartFinalOutputs() { platform::StartPendingOutputs(".ucforge-", stderr); }

void CommitFinalOutputs() {
  const platform::CommitFailure failure = platform::CommitPendingOutputs();
  if (failure.name == nullptr) return;
  // A copy that failed ends as a writing of that file that failed.
  if (!failure.copy) {
    std::fprintf(stderr, "cannot rename %s\n", failure.name);
    std::fflush(stderr);
  }
  FatalError(failure.tag);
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
