// A caller that sets the end handler gets control back from every fatal end
// of a run (the fuzz target does so for each input), and the run leaves
// nothing allocated behind it: the sanitizer build checks that at exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "diagnostics.h"
#include "driver.h"
#include "fatal_line.h"
#include "run_settings.h"
#include "scratch_dir.h"
#include "test_files.h"
#include "ucforge_input.h"

namespace {

class EndHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = std::filesystem::current_path();
    std::filesystem::current_path(dir.root());
  }
  void TearDown() override {
    ResetRunState();
    std::filesystem::current_path(home);
  }

  // Runs `ucforge prog` in the scratch folder from the state before main;
  // returns the code of its end (what main returned, or the fatal code) and its
  // error stream.
  int Run(std::string& errors) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = ucforge_input::RunArguments({"prog"});
    testing::internal::GetCapturedStdout();
    errors = testing::internal::GetCapturedStderr();
    return code;
  }

  std::filesystem::path home;
  ScratchDir dir;
};

const char* const kFormat = "format ! 1 op\n[8] opcode\nend\n";

TEST_F(EndHandlerTest, EveryFatalEndOfARunComesBackToTheCaller) {
  struct Case {
    const char* name;
    const char* source;         // null: no source file
    const char* format;         // null: no format file
    const char* listDirectory;  // a folder standing where the list file goes
    int code;                   // a FatalCode, or 0 when main returns
    std::string message;        // a part of standard error
  };
  const Case cases[] = {
      {"missing source", nullptr, nullptr, nullptr, fatalOpenSourceFile, "can not find file"},
      {"list file not creatable", "nop\n", nullptr, "prog.list", fatalOpenListFile,
       FatalLine(fatalOpenListFile)},
      {"missing format file", "include \"fmt\"\n", nullptr, nullptr, fatalOpenSourceFile,
       "fmt.meta"},
      {"51 errors in a format file", "include \"fmt\"\n",
       "#####################################"
       "##############\n",
       nullptr, fatalTooManyErrors, FatalLine(fatalTooManyErrors)},
      {"51 errors in the code generator",
       "include \"fmt\"\norg 0\n"
       "x\nx\nx\nx\nx\nx\nx\nx\nx\nx\n"
       "x\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\n"
       "x\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nend\n",
       kFormat, nullptr, fatalTooManyErrors, FatalLine(fatalTooManyErrors)},
      {"main returns", "include \"fmt\"\norg 0\nop\nend\n", kFormat, nullptr, 0, ""},
      // Syntax errors short of the abort end the run normally, with status 1.
      {"main returns after one syntax error", "include \"fmt\"\norg 0\nx\nend\n", kFormat, nullptr,
       kExitSyntaxErrors, ""},
      {"main returns after 50 syntax errors",
       "include \"fmt\"\norg 0\n"
       "x\nx\nx\nx\nx\nx\nx\nx\nx\nx\n"
       "x\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\n"
       "x\nx\nx\nx\nx\nx\nx\nx\nx\nx\nend\n",
       kFormat, nullptr, kExitSyntaxErrors, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all("prog.list");
    std::filesystem::remove("prog.meta");
    std::filesystem::remove("fmt.meta");
    if (c.source != nullptr) WriteFile("prog.meta", c.source);
    if (c.format != nullptr) WriteFile("fmt.meta", c.format);
    if (c.listDirectory != nullptr) std::filesystem::create_directory(c.listDirectory);
    std::string errors;
    EXPECT_EQ(Run(errors), c.code) << c.name;
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.name << ": " << errors;
  }
}

}  // namespace
