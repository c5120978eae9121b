#include <gtest/gtest.h>

#include "cli/cli_runner.h"
#include "platform/data_files.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

using testing::RunCliWith;

TEST(MacroCommandTest, varsListsEveryVariableWithItsTypeAndValue) {
  testing::TempFolder folder;
  auto file = folder.Write("tools.scp",
                           "int count = 3; char greeting = \"Hi\\nthere\"; float ratio = 0.5;\n"
                           "defarray names = (Ann, Bo);\nprint(greeting);\n");
  auto run = RunCliWith({"macro", "vars", file.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "count\tint\t3\ngreeting\tchar\tHi\\r\\nthere\nratio\tfloat\t0.5\nnames_cnt\tint\t2\n"
            "names[0]\tchar\tAnn\nnames[1]\tchar\tBo\n");
  EXPECT_EQ(run.err, "");
}

TEST(MacroCommandTest, anyMessageWhileReadingMakesTheStatusOne) {
  testing::TempFolder folder;
  auto file = folder.Write("broken.scp", "int a = 1; int a = 2; int b = x;");
  auto run = RunCliWith({"macro", "vars", file.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "a\tint\t1\na\tint\t2\n");
  EXPECT_NE(run.err.find("Parse error: Variable \"a\" is already defined!"), std::string::npos);
  EXPECT_NE(run.err.find("ERROR loading"), std::string::npos);

  auto missing = RunCliWith({"macro", "vars", (folder.path() / "none.scp").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Cannot find macroscript file"), std::string::npos);
}

TEST(MacroCommandTest, theShippedMessagesListTheirKeys) {
  auto run = RunCliWith({"macro", "vars", (DataFolder() / "messages.scp").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("NPC_LINE_MAX_LENGTH\tint\t"), std::string::npos);
  EXPECT_NE(run.out.find("DialogStats\tchar\t"), std::string::npos);
}

}  // namespace
}  // namespace quorrin
