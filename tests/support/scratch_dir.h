// A fresh temporary directory for one test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp overwrites the six Xs in place and creates the directory, so tmpl then holds its
    // path.
    std::string tmpl = (std::filesystem::temp_directory_path() / "toolchain-test-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    root_ = tmpl;
  }
  ~ScratchDir() {
    // The error_code overload reports a failed removal here instead of throwing from the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  // One owner, so the directory is removed once.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::string path(const std::string& name) const { return (root_ / name).string(); }

 private:
  std::filesystem::path root_;
};
