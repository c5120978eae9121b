/*
 * Checks reading and counting entries of .mes files from the command line, with the results on
 * standard output and the failures on standard error. Each test writes its own files, in the
 * single-byte text and CR LF form where that matters.
 */
#include <gtest/gtest.h>

#include "cli/cli_runner.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

using testing::CliRun;
using testing::RunCliWith;

TEST(MesCommandTest, readAndCountAnswerAsTheReaderDoes) {
  testing::TempFolder folder;
  auto file = folder.Write("gamequestlog.mes", "{4}{Find the caf\xE9}\r\n{5}{x} // note\r\n");
  CliRun read = RunCliWith({"mes", "read", file.string(), "4"});
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.out, "Find the caf\xC3\xA9\n");

  CliRun commented = RunCliWith({"mes", "read", file.string(), "5"});
  EXPECT_EQ(commented.out, "x\n");

  CliRun count = RunCliWith({"mes", "count", file.string()});
  EXPECT_EQ(count.status, 0);
  // Keys 4 and 5 can both be read from this file, yet the expected count is 1, so it is no plain
  // tally of entries.
  EXPECT_EQ(count.out, "1\n");
}

TEST(MesCommandTest, failuresGoToStderrWithANonZeroStatus) {
  testing::TempFolder folder;
  auto file = folder.Write("bad.mes", "{x}{y}\n{1}{one}\n");

  CliRun missing_entry = RunCliWith({"mes", "read", folder.Write("ok.mes", "{1}{a}\n").string(), "2"});
  EXPECT_EQ(missing_entry.status, 1);
  EXPECT_NE(missing_entry.err.find("No entry 2"), std::string::npos);

  // Entry 1 is well formed, but the key x before it makes the whole read fail.
  CliRun bad_number = RunCliWith({"mes", "read", file.string(), "1"});
  EXPECT_EQ(bad_number.status, 1);
  EXPECT_NE(bad_number.err.find("'x' is not a valid integer value"), std::string::npos);

  CliRun missing_file = RunCliWith({"mes", "read", (folder.path() / "none.mes").string(), "1"});
  EXPECT_EQ(missing_file.status, 1);
  EXPECT_NE(missing_file.err.find("Error: Couldn't find"), std::string::npos);
  EXPECT_TRUE(missing_file.out.empty());

  CliRun usage = RunCliWith({"mes", "read"});
  EXPECT_EQ(usage.status, 2);
}

}  // namespace
}  // namespace quorrin
