#include "run_files.h"

#include <cstdio>

#include "diagnostics.h"
#include "final_outputs.h"
#include "format_file_clash.h"
#include "output_guard.h"
#include "pending_outputs.h"

platform::RunFiles runFiles;

void ReportSameFile(const char* output, const char* input) {
  std::fprintf(stderr, "%s is the same file as %s\n", output, input);
  std::fflush(stderr);
}

namespace {

// Marks, in place of a file's name, an output that the comparison with the
// format files could not tell apart from them.
const char kCannotCompare[] = "";

// The output whose comparison with the format files the guard makes next:
// its check sees the file alone, and a direct comparison needs the name.
const char* formatCheckedName = nullptr;

const char* FormatFileThatIs(const platform::FileIdentity& identity) {
  const FormatFileClash clash = CompareWithFormatFiles(formatCheckedName, identity);
  if (clash.kind == FormatFileClash::kCannotCompare) return kCannotCompare;
  return clash.format_file;
}

// The descriptor of the output, open and emptied; -1 when it cannot be
// created, or after the line that says why it must not be written.
int Opened(const char* name, const platform::GuardedOutput& output) {
  if (output.status == platform::GuardedOutput::kSameFile && output.same_as == kCannotCompare) {
    std::fprintf(stderr, "cannot compare %s with the format files\n", name);
    std::fflush(stderr);
  } else if (output.status == platform::GuardedOutput::kSameFile) {
    ReportSameFile(name, output.same_as);
  }
  if (output.status == platform::GuardedOutput::kNoRegularFile) {
    std::fprintf(stderr, "%s is no regular file\n", name);
    std::fflush(stderr);
  }
  return output.descriptor;
}

int OpenOutput(const char* name, OutputUse use) {
  // The open creates or empties the file: a final output it would take is
  // refused before that. The ucode file's refusal is the code generator's.
  if (use != OutputUse::kReadBack) {
    if (const char* output = FinalOutputTakenBy(name)) {
      ReportSameFile(name, output);
      return -1;
    }
  }
  platform::OutputRules rules;
  rules.read_back = use != OutputUse::kLog;
  if (use != OutputUse::kReadBack) rules.check_existing = FormatFileThatIs;
  formatCheckedName = name;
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
