#include "image_run_files.h"

#include <sys/stat.h>

#include "file_identity.h"
#include "image_buffers.h"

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

// Either kind of output file: opened without emptying it, checked, emptied.
template <typename OutputFile>
bool open_checked_output(OutputFile& file, const char* path, bool owner_only) {
  // Taken before the output is opened: a later input that is missing until
  // a link at the output's name creates it holds nothing to lose, and is
  // refused when it is opened.
  platform::FileIdentity later[kMaxLaterInputs];
  for (int i = 0; i < later_count; ++i) later[i] = platform::IdentityOfName(later_inputs[i]);
  file.open_unemptied(path, owner_only);
  if (!file.is_open()) return false;
  const platform::FileIdentity identity = platform::IdentityOf(file.descriptor());
  for (int i = 0; i < later_count; ++i)
    if (later[i].SameFileAs(identity)) refuse_same_file(path, later_inputs[i]);
  if (const char* input = run_files.AddOutput(path, identity, false)) refuse_same_file(path, input);
  // A device such as /dev/null keeps its mode: it holds nothing of the file.
  if (owner_only && identity.regular && fchmod(file.descriptor(), S_IRUSR | S_IWUSR) != 0)
    return false;
  return file.empty();
}

}  // namespace

void expect_later_inputs(const Settings& settings) {
  later_count = 0;
  if (settings.bank_mode != 0 || settings.image_kind == kFlashImage)
    later_inputs[later_count++] = "out.rom";
  if (settings.bank_mode != 0) {
    // zcode.rom is read only in place of a missing program.lis.
    struct stat status;
    later_inputs[later_count++] = stat("program.lis", &status) == 0 ? "program.lis" : "zcode.rom";
  }
}

bool open_input(const platform::LineReader& file, const char* path) {
  if (!file.is_open()) return false;
  note_input_at(file.descriptor(), path);
  return true;
}

void check_read(const platform::LineReader& file, const char* path) {
  if (file.read_failed()) refuse_run("cannot read file %s", path);
}

bool open_output(platform::TextFile& file, const char* path, bool owner_only) {
  return open_checked_output(file, path, owner_only);
}

bool open_output(platform::HexLineFile& file, const char* path, bool owner_only) {
  return open_checked_output(file, path, owner_only);
}

void forget_run_files() {
  forget_written_outputs();
  run_files.Clear();
  later_count = 0;
}
