// A scratch working directory with ../format/ beside it, as romsmith finds
// its inputs; the test runs inside it and the old directory comes back
// afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "image_run_files.h"
#include "scratch_dir.h"
#include "test_files.h"

class WorkDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(scratch_.root() / "work");
    std::filesystem::create_directories(scratch_.root() / "format");
    std::filesystem::current_path(scratch_.root() / "work");
    forget_run_files();
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  static void write_memmap(const std::string& bytes) { WriteFile("memmap.format", bytes); }
  static void write_memblocks(const std::string& bytes) {
    WriteFile("../format/memblocks.format", bytes);
  }

  // Inside a death test: lets the regular expression see standard output.
  static void send_stdout_to_stderr() {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
  }

 private:
  ScratchDir scratch_;
  std::filesystem::path previous_;
};
