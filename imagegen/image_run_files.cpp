#include "image_run_files.h"

#include <cstring>

#include "file_identity.h"
#include "image_buffers.h"
#include "pending_outputs.h"
#include "zcode.h"

namespace {

constexpr int kMaxLaterInputs = 2;

platform::RunFiles run_files;
const char* later_inputs[kMaxLaterInputs];
int later_count = 0;

void refuse_same_file(const char* output, const char* input) {
  refuse_run("%s is the same file as %s, exit.", output, input);
}

void note_input_at(int descriptor, const char* path) {
  const char* output = run_files.AddInput(path, platform::IdentityOf(descriptor));
  if (output != nullptr) refuse_same_file(output, path);
}

// The later inputs by what their names lead to before an output is opened:
// a later input that is missing until a link at the output's name creates
// it holds nothing to lose, and is refused when it is opened.
platform::FileIdentity later_identities[kMaxLaterInputs];

const char* later_input_that_is(const platform::FileIdentity& output) {
  for (int i = 0; i < later_count; ++i)
    if (later_identities[i].SameFileAs(output)) return later_inputs[i];
  return nullptr;
}

}  // namespace

void start_run_files() { platform::StartPendingOutputs(".romsmith-", stdout); }

void expect_later_inputs(const Settings& settings) {
  later_count = 0;
  if (settings.bank_mode != 0 || settings.image_kind == kFlashImage)
    later_inputs[later_count++] = "out.rom";
  if (settings.bank_mode != 0) {
    // zcode.rom is read only in place of a program.lis that does not open.
    later_inputs[later_count++] = open_program_listing() ? "program.lis" : "zcode.rom";
  }
}

bool open_input(const platform::LineReader& file, const char* path) {
  if (!file.IsOpen()) {
    // Missing now, but an output of the run will be committed there.
    if (const char* output = platform::FinalOutputAt(path)) refuse_same_file(output, path);
    return false;
  }
  note_input_at(file.Descriptor(), path);
  return true;
}

void check_read(const platform::LineReader& file, const char* path) {
  if (file.ReadFailed()) refuse_run("cannot read file %s", path);
}

platform::GuardedOutput::Status open_output(platform::HexLineFile& file, const char* path,
                                            bool owner_only) {
  for (int i = 0; i < later_count; ++i)
    later_identities[i] = platform::IdentityOfName(later_inputs[i]);
  platform::OutputRules rules;
  rules.owner_only = owner_only;
  rules.check_before = later_input_that_is;
  const platform::GuardedOutput output = platform::OpenFinalOutput(run_files, path, rules, 0);
  if (output.same_as != nullptr) refuse_same_file(path, output.same_as);
  file.Adopt(output.descriptor);
  return output.status;
}

void commit_outputs() {
  const platform::CommitFailure failure = platform::CommitPendingOutputs();
  if (failure.name == nullptr) return;
  if (!failure.copy) refuse_run("cannot rename %s", failure.name);
  // A copy that failed reads as the writing of that file failing.
  if (std::strcmp(failure.name, "zcode.rom") == 0) refuse_run("cannot write zcode.rom");
  refuse_run("cannot write file %s", failure.name);
}

void forget_run_files() {
  platform::DiscardPendingOutputs();
  run_files.Clear();
  later_count = 0;
  forget_program_listing();
}
