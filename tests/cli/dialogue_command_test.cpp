// quorrin-cli check --reach, path and graph.

#include "dialogue_folder_test.h"

namespace quorrin {
namespace {

// Line 30 has nothing leading to it; option 103 ends the dialogue where line
// 20 has no other way on; lines 1 and 20 are voiced.
const char* const kBoatman =
    "{1}{Fare, please.}{Fare, please.}{}{1}{}{}\n"
    "{101}{Here.}{}{1}{$$ 2}{20}{}\n"
    "{102}{Later.}{}{1}{}{-1}{}\n"
    "{20}{Sit still.}{Sit still, madam.}{}{2}{}{}\n"
    "{103}{Fine.}{}{1}{}{0}{}\n"
    "{30}{Wet feet again.}{Wet feet again.}{}{}{}{}\n";

class DialogueCommandTest : public testing::DialogueFolderTest {
 protected:
  DialogueCommandTest() : DialogueFolderTest(kBoatman) {}
};

// Findings about reach are errors only under --reach: the same file ends with 0 without the option
// and with 1 with it.
TEST_F(DialogueCommandTest, checkReportsReachabilityOnlyWhenAskedAndKeepsItsExitStatus) {
  auto plain = Run({"check", dialogue_});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, dialogue_ + ": No errors.\n");

  auto reach = Run({"check", "--reach", dialogue_});
  EXPECT_EQ(reach.status, 1);
  // Row numbers count from 0, so option 103, in the fifth row, is reported at 4. Without a speech
  // directory the voiced lines get a note instead of errors.
  EXPECT_EQ(
      reach.out,
      dialogue_ + ": note: Voiced lines are not checked: no speech archive directory (morvane.inf) in " +
          program().string() + ".\n" + dialogue_ +
          ":4: Player option 103 ends the dialogue, and NPC line 20 has no other way on.\n" + dialogue_ +
          ":5: NPC line 30 is never reached: no option links to it and the script does not open "
          "the dialogue there.\n");

  WriteSpeechCache();
  reach = Run({"check", "--reach", dialogue_});
  EXPECT_EQ(reach.status, 1);
  EXPECT_EQ(reach.out.find("note:"), std::string::npos) << reach.out;
  EXPECT_NE(reach.out.find(dialogue_ + ":3: NPC line 20 is voiced (speech 2), but the speech archive has no "
                                       "sound\\speech\\01234\\v2_m.mp3.\n"),
            std::string::npos)
      << reach.out;

  auto missing = Run({"check", "--reach", (folder_.path() / "gone.dlg").string()});
  EXPECT_EQ(missing.status, 2);
}

TEST_F(DialogueCommandTest, aCleanDialogueStaysCleanUnderReach) {
  const std::string clean =
      folder_
          .Write("game/dlg/00009Fen.dlg",
                 "{1}{Hi.}{Hi.}{}{}{}{}\n{101}{Bye.}{}{1}{}{0}{}\n{102}{Again.}{}{1}{}{1}{}\n")
          .string();
  auto run = Run({"check", "--reach", clean});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find(clean + ": No errors.\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("note: No script"), std::string::npos) << run.out;
}

// Status 0 means that a way exists, 1 that the line exists but cannot be reached, and 2 that the
// dialogue has no such line.
TEST_F(DialogueCommandTest, pathPrintsTheWayAndItsStatusTellsWhetherThereIsOne) {
  auto run = Run({"path", dialogue_, "20"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Line 20 of " + dialogue_ +
                         " \"Sit still.\": 1 choice.\n"
                         "1. The test begins in the script at line 0.\n"
                         "2. Script line 0: [0] open the dialogue at line 1. The dialogue opens at line 1 "
                         "\"Fare, please.\".\n"
                         "3. At line 1, choose option 101 \"Here.\"; it leads to line 20 \"Sit still.\". "
                         "Needs: minimum IQ 1 "
                         "(IN 1 or more); '$$ 2' (money at least 2).\n");
  run = Run({"path", dialogue_, "30"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Line 30 of " + dialogue_ +
                         " cannot be reached.\nNPC line 30 is never reached: no option links "
                         "to it and the script does not open the dialogue there.\n");
  run = Run({"path", dialogue_, "77"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("has no line 77"), std::string::npos);
}

TEST_F(DialogueCommandTest, graphWritesDotInUtf8) {
  // Replaces the fixture's file under the same name, so dialogue_ still points to it. The byte E9
  // is the accented letter in Windows-1252 and must come out as the UTF-8 pair C3 A9.
  folder_.Write("game/dlg/01234Ern.dlg", std::string(kBoatman) + "{104}{Caf\xe9.}{}{1}{}{1}{}\n");
  auto run = Run({"graph", dialogue_});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("digraph dialogue {\n", 0), 0u);
  // Nodes are named by row, counted from 0: the six rows of kBoatman are r0 to r5, so the added
  // option 104 is r6.
  EXPECT_NE(run.out.find("  r6 [shape=ellipse, label=\"104: Caf\xc3\xa9.\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  s0 -> r0 [label=\"opens (script line 0)\"];\n"), std::string::npos) << run.out;

  const auto file = folder_.path() / "out" / "ern.dot";
  std::filesystem::create_directories(file.parent_path());
  run = Run({"graph", dialogue_, "-o", file.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  // With -o the graph goes to the file and standard output stays empty.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(testing::TempFolder::ReadFile(file).rfind("digraph dialogue {\n", 0), 0u);
}

}  // namespace
}  // namespace quorrin
