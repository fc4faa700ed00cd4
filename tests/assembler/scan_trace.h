// Scans a small file and describes what came out, token by token, with the
// numbers of the syntax errors reported on the way.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "diagnostics.h"
#include "run_settings.h"
#include "scanner.h"
#include "scratch_dir.h"
#include "test_files.h"

// The numbers of the error lines in captured output, as " E<n>" each.
inline std::string ErrorNumbersIn(const std::string& output) {
  std::string numbers;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("*** ERROR :", 0) != 0) continue;
    // Behind the line number: " Col NN message" or "  message  'text'".
    size_t at = line.find(" Line ") + 6;
    while (at < line.size() && line[at] == ' ') ++at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    const std::string rest = line.substr(at);
    std::string message;
    if (rest.rfind(" Col ", 0) == 0) {
      size_t start = 5;
      while (start < rest.size() && rest[start] == ' ') ++start;
      while (start < rest.size() && rest[start] >= '0' && rest[start] <= '9') ++start;
      message = rest.substr(start + 1);
    } else {
      message = rest.substr(2, rest.rfind("  '") - 2);
    }
    int number = -1;
    for (int i = 0; i < kErrorNumbers; ++i)
      if (message == ErrorTable[i]) number = i;
    numbers += " E" + std::to_string(number);
  }
  return numbers;
}

// word text, number value, eol, eof, err:text, or kind:text for the others.
inline std::string Describe(const CToken& token) {
  switch (token.kind) {
    case tkWord:
      return token.chText;
    case tkNumber:
      return "#" + std::to_string(token.value);
    case tkEndOfLine:
      return "eol";
    case tkEndOfFile:
      return "eof";
    case tkError:
      return std::string("err:") + token.chText;
    default:
      return std::to_string(token.kind) + ":" + token.chText;
  }
}

class ScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunState();
    pCurrentFileName = "in.meta";
  }
  void TearDown() override {
    delete scanner;
    ResetRunState();
  }

  void Open(const std::string& bytes) {
    delete scanner;
    const std::string path = dir.path("in.meta");
    WriteFile(path, bytes);
    scanner = new CTextScanner(new CSourceBuffer(path.c_str()));
  }

  // One token: its description followed by the errors its scan reported.
  std::string Next(bool restricted = false) {
    testing::internal::CaptureStdout();
    token = restricted ? scanner->GetRestrictedToken() : scanner->GetToken();
    return Describe(*token) + ErrorNumbersIn(testing::internal::GetCapturedStdout());
  }

  // Every token up to the first end-of-file token, blank-separated.
  std::string All(const std::string& bytes) {
    Open(bytes);
    std::string all;
    for (int i = 0; i < 200; ++i) {
      const std::string next = Next();
      all += (all.empty() ? "" : " ") + next;
      if (token->kind == tkEndOfFile) break;
    }
    return all;
  }

  ScratchDir dir;
  CTextScanner* scanner = nullptr;
  CToken* token = nullptr;
};
