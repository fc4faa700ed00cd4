// Runs romsmith's option reader over arguments, as a test would type them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

// Runs read_options on the arguments (the program name is added); the
// console text goes to *console when given.
inline int ReadOptions(std::vector<std::string> args, Settings& settings,
                       std::string* console = nullptr) {
  args.insert(args.begin(), "romsmith");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  const int result = read_options(static_cast<int>(args.size()), argv.data(), settings);
  const std::string text = testing::internal::GetCapturedStdout();
  if (console != nullptr) *console = text;
  return result;
}
