// Runs the parser over hand-written list and format files in a fresh
// working directory, with the console output captured.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "diagnostics.h"
#include "parser.h"
#include "preprocessor.h"
#include "run_settings.h"
#include "scratch_dir.h"
#include "test_files.h"

class ParseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.root());
    ResetRunState();
    std::strcpy(chSourceFileName, "prog.meta");
    WriteFile("prog.meta", "");
    // Names chListFileName "prog.list"; the tests write that file by hand.
    ::testing::internal::CaptureStdout();
    preprocessor_ = std::make_unique<CPreProcessor>(chSourceFileName);
    ::testing::internal::GetCapturedStdout();
  }

  void TearDown() override {
    parser_.reset();
    preprocessor_.reset();
    std::filesystem::current_path(saved_);
  }

  // The first pass over the given list file; returns the console output.
  std::string FirstPass(const std::string& list) {
    WriteFile("prog.list", list);
    ::testing::internal::CaptureStdout();
    parser_ = std::make_unique<CParse>(preprocessor_.get());
    return ::testing::internal::GetCapturedStdout();
  }

  // Both passes; returns the console output of the second.
  std::string BothPasses(const std::string& list) {
    FirstPass(list);
    ::testing::internal::CaptureStdout();
    parser_->GenerateIntermediateFile();
    return ::testing::internal::GetCapturedStdout();
  }

  const NameNode* Constant(const char* name) const { return parser_->constants->Lookup(name); }
  const NameNode* Label(const char* name) const { return parser_->labels->Lookup(name); }
  const NameNode* Command(const char* name) const { return parser_->commands->Lookup(name); }

  static constexpr const char* kGotoLine = "Decoding prog.meta, generating the Goto table.......\n";

  ScratchDir scratch_;
  std::filesystem::path saved_;
  std::unique_ptr<CPreProcessor> preprocessor_;
  std::unique_ptr<CParse> parser_;
};
