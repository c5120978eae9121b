/*
 * Runs the macro command through RunCliWith and checks its exit status, standard output and
 * standard error apart from each other. Every test but the one on the shipped messages writes a
 * small script into its own temporary folder first. The vars cases check the variable listing, the
 * run cases what a script prints, reads and reports. Standard output carries the script's results,
 * while dialogs, diagnostics and errors go to standard error.
 */
#include <gtest/gtest.h>

#include "cli/cli_runner.h"
#include "gamescripts/game_script_file.h"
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
  // The script's \n is stored as CR LF and listed in escaped form, which keeps each variable on
  // one line. The two-name defarray yields names_cnt = 2 ahead of its elements, numbered from 0.
  // Nothing from print(greeting) appears in the listing.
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
  // The second a is reported and still listed, so both values show up. The line for b is absent,
  // as its initial value x names nothing defined.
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
  // Only the name and type are matched, so the shipped values can change without breaking this
  // test.
  EXPECT_NE(run.out.find("NPC_LINE_MAX_LENGTH\tint\t"), std::string::npos);
  EXPECT_NE(run.out.find("DialogStats\tchar\t"), std::string::npos);
}

TEST(MacroCommandTest, runPrintsAPrintfFormattedLine) {
  testing::TempFolder folder;
  auto file =
      folder.Write("count.scp", "int c = 3; char who = \"Ann\"; printf(\"%s has %d lines\", who, c);\n");
  auto run = RunCliWith({"macro", "run", file.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Ann has 3 lines\n");
  EXPECT_EQ(run.err, "");
}

TEST(MacroCommandTest, runReadsInputAndAsksDialogsOnTheTerminal) {
  testing::TempFolder folder;
  auto file = folder.Write("ask.scp",
                           "char name; char pick; int n; input(n); InputBox(Who, \"Name?\", name);\n"
                           "InitItems(); AddListBoxItem(x, \"first\"); AddListBoxItem(y, \"second\");\n"
                           "ShowListBox(pick, Pick); debugprint(n, name, pick); print(\"done\");\n");
  auto run = RunCliWith({"macro", "run", file.string()}, "41\nAnn\n2\n");
  EXPECT_EQ(run.status, 0) << run.err;
  // Input is used up in call order: 41 goes to input, Ann to InputBox, and 2 picks the second row,
  // whose key y lands in pick. debugprint joins the three without separators, giving 41Anny.
  EXPECT_EQ(run.out, "41Anny\ndone\n");
  EXPECT_NE(run.err.find("Vartype of n = 3"), std::string::npos);  // a diagnostic line
  EXPECT_NE(run.err.find("2. second"), std::string::npos);
}

TEST(MacroCommandTest, runTakesTerminalInputAsUtf8AndKeepsItAsTheProgramsOwnText) {
  testing::TempFolder folder;
  // The script is in the program's single-byte text: "Caf\xE9" is "Café".
  auto file = folder.Write("accent.scp",
                           "char s; char t; input(s); input(t); if (s = \"Caf\xE9\") { print(\"same\"); }\n"
                           "print(s); print(t);\n");
  // "€" is a byte of that text, "→" has no place in it.
  auto run = RunCliWith({"macro", "run", file.string()}, "Caf\xC3\xA9\n\xE2\x82\xAC and \xE2\x86\x92\n");
  EXPECT_EQ(run.status, 0) << run.err;
  // The typed C3 A9 becomes the single byte E9, or the comparison with the script's own text would
  // not print "same". Output turns it back into UTF-8, and the arrow has already become a question
  // mark.
  EXPECT_EQ(run.out, "same\nCaf\xC3\xA9\n\xE2\x82\xAC and ?\n");
}

TEST(MacroCommandTest, runHandsALoadedGameScriptToImportScriptData) {
  testing::TempFolder folder;
  GameScript record;
  record.id = 1234;
  record.line_count = 2;
  record.local_flags = 5;
  record.set_description("Gate guard");
  WriteGameScriptFile(folder.path() / "01234guard.scr", record);
  auto file = folder.Write(
      "import.scp",
      "ImportScriptData(); printf(\"%d %d \", script_id, script_localflags); print(script_desc);");
  auto run =
      RunCliWith({"macro", "run", file.string(), "--scr", (folder.path() / "01234guard.scr").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  // The file given with --scr supplies the three script_ variables. The printf text has no line
  // break of its own, so the one after "5 " is added by the command.
  EXPECT_EQ(run.out, "1234 5 \nGate guard\n");
}

TEST(MacroCommandTest, runEndsWithAnErrorStatusWhenTheScriptFails) {
  testing::TempFolder folder;
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"int n = 1; n = n + abc;", "Script Error: Exception : \""},
      {"AddListBoxItem(a, b);", "quorrin-cli: AddListBoxItem: no list box is pending"},
      {"ImportScriptData();", "quorrin-cli: ImportScriptData: no game script is loaded"},
  };
  // Each round overwrites the same fails.scp, so the script text is printed with a failed status
  // to tell the cases apart.
  for (const Case& c : cases) {
    auto file = folder.Write("fails.scp", c.script);
    auto run = RunCliWith({"macro", "run", file.string()});
    EXPECT_EQ(run.status, 1) << c.script;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  auto missing = RunCliWith({"macro", "run", (folder.path() / "none.scp").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Cannot find macroscript file"), std::string::npos);
}

}  // namespace
}  // namespace quorrin
