// quorrin-cli play --record, replay and coverage, on a copy of the small
// module in module/ (Ida the herbalist, her script and a character file).

#include <gtest/gtest.h>

#include "analysis/walk_file.h"
#include "cli/cli_runner.h"
#include "platform/files.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "text/words.h"

namespace quorrin {
namespace {

using testing::RunCliWith;

const std::filesystem::path kModule = std::filesystem::path(QUORRIN_TEST_DATA) / "cli" / "module";

// Gives each test a private copy of the module under game and helpers to run commands on it.
// Replay and coverage work on walk files, so those tests call Record first, and some edit the
// dialogue before replaying.
class WalkCommandTest : public ::testing::Test {
 protected:
  WalkCommandTest() {
    std::filesystem::create_directories(game());
    // The folders are copied because EditDialogue rewrites the dialogue. The game folder must
    // exist before this loop, as a recursive copy does not make missing parents of its target.
    for (const char* folder : {"dlg", "scr", "chars"}) {
      std::filesystem::copy(kModule / folder, game() / folder, std::filesystem::copy_options::recursive);
    }
  }

  std::filesystem::path game() const { return folder_.path() / "game"; }
  // As the system writes it, so it reads the same in the program's output.
  std::string Path(const std::string& name) const { return PathText((game() / name).make_preferred()); }
  std::string Dialogue() const { return Path("dlg/00051Ida.dlg"); }

  // The folder options go in front of the command name. The fixture never creates no-game, so
  // walks have to find their files through the paths they are given and not through that setting.
  testing::CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--program-folder", (folder_.path() / "program").string(), "--game-folder",
                               (folder_.path() / "no-game").string()});
    return RunCliWith(args);
  }

  // Nothing is checked here, so callers assert the status before they rely on the walk file. The
  // fixture makes no walks folder either; recording has to create it.
  testing::CliRun Record(const std::string& walk, std::vector<std::string> more) {
    std::vector<std::string> args = {"play", Dialogue(), "--record", Path(walk)};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  }

  // Both strings are raw file text, braces included where a field's bounds matter. Walks recorded
  // earlier keep the old transcript and line numbers.
  void EditDialogue(const std::string& find, const std::string& replacement) {
    WriteFile(Dialogue(), ReplaceAll(find, replacement, ReadWholeFile(Dialogue())));
  }

  testing::TempFolder folder_;
};

TEST_F(WalkCommandTest, playRecordsEverythingTheReplayNeeds) {
  auto run = Record("walks/friend.walk", {"--character", Path("chars/bram.chr"), "--member", "metbefore=1",
                                          "--set", "Global Variable 4=9", "--seed", "3", "--choose", "1,1"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Recorded the walk in "), std::string::npos) << run.out;
  WalkRecord walk = ReadWalkFile(game() / "walks" / "friend.walk");
  // Paths are stored relative to the walk file's folder: from game/walks, one level up and then
  // into dlg.
  EXPECT_EQ(walk.dialogue, "../dlg/00051Ida.dlg");
  EXPECT_EQ(walk.character_file, "../chars/bram.chr");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(walk.members, (Pairs{{"metbefore", "1"}}));
  EXPECT_EQ(walk.sets, (Pairs{{"Global Variable 4", "9"}}));
  EXPECT_EQ(walk.seed, 3u);
  EXPECT_FALSE(walk.start);
  // Choices by option line number, not list position.
  EXPECT_EQ(walk.choices, (std::vector<std::int32_t>{21, 31}));
  EXPECT_EQ(walk.transcript,
            (std::vector<std::string>{"Ida: Back again, Bram?", "Bram: The usual.",
                                      "Ida: Sage and honey. Two coins.", "Bram: Here you are.",
                                      "Ida: Thank you kindly. Mind the cough."}));
  ASSERT_TRUE(walk.variables);
  // The row was set to 9 and is recorded as 2: sets keeps the starting value, variables what the
  // row held once the dialogue had changed it.
  EXPECT_EQ(walk.variables->at(1), "Global Variable 4=2");

  run = Run({"replay", Path("walks/friend.walk")});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out,
            "ok      " + Path("walks/friend.walk") + " (2 choices)\n1 walk(s) replayed, 0 failed.\n");
}

TEST_F(WalkCommandTest, aWalkRecordedWithoutASeedKeepsTheSeedItsGenericLinesWereDrawnWith) {
  // Option 13 is "E:", drawn from three farewells.
  ASSERT_EQ(Record("walks/leave.walk", {"--choose", "3"}).status, 0);
  // Without a stored seed the replay could draw another farewell, and the status check below would
  // pass or fail by chance.
  EXPECT_TRUE(ReadWalkFile(game() / "walks" / "leave.walk").seed);
  auto run = Run({"replay", Path("walks/leave.walk")});
  EXPECT_EQ(run.status, 0) << run.out;
}

TEST_F(WalkCommandTest, anEditedLineFailsTheReplayWithADiffUntilItIsRecordedAgain) {
  ASSERT_EQ(Record("walks/marsh.walk", {"--choose", "2,1", "--seed", "11"}).status, 0);
  // Only the NPC's words change, so the recorded options can still be followed and the difference
  // shows in the transcript alone.
  EditDialogue("{The marsh keeps its dead. Mind the lights, dear.}",
               "{The marsh keeps its dead. Mind the wisps, dear.}");
  auto run = Run({"replay", Path("walks")});
  EXPECT_EQ(run.status, 1);
  // The hunk spans all six transcript lines. The player's lines begin with a bare colon because no
  // character was given.
  EXPECT_EQ(run.out, "FAIL    " + Path("walks/marsh.walk") +
                         "\n"
                         "--- recorded transcript (" +
                         Path("walks/marsh.walk") +
                         ")\n"
                         "+++ replayed transcript\n"
                         "@@ -1,6 +1,6 @@\n"
                         " Ida: Herbs? Salves? Or are you lost, dear?\n"
                         " : Tell me about the marsh.\n"
                         "-Ida: The marsh keeps its dead. Mind the lights, dear.\n"
                         "+Ida: The marsh keeps its dead. Mind the wisps, dear.\n"
                         " : What lights?\n"
                         " Ida: (Ida looks away.)\n"
                         " Ida: Ask me when you have met them.\n"
                         "1 walk(s) replayed, 1 failed.\n");

  run = Run({"replay", "--update", Path("walks")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("updated " + Path("walks/marsh.walk") + "\n", 0), 0u) << run.out;
  EXPECT_NE(ReadWholeFile(Path("walks/marsh.walk"))
                .find("| Ida: The marsh keeps its dead. Mind the wisps, dear.\n"),
            std::string::npos);
  EXPECT_EQ(Run({"replay", Path("walks")}).status, 0);
}

TEST_F(WalkCommandTest, aRemovedOptionNamesTheRecordedLineAndWhatIsListed) {
  ASSERT_EQ(Record("walks/marsh.walk", {"--choose", "2,1", "--seed", "11"}).status, 0);
  EditDialogue("{41}{What lights?}", "{43}{What lights?}");
  auto run = Run({"replay", Path("walks/marsh.walk")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find(
                "\nchoice 2 (option line 41) is not listed after NPC line 40; listed: 43 \"What lights?\", "
                "42 \"I will.\"\n"),
            std::string::npos)
      << run.out;
}

TEST_F(WalkCommandTest, expectComparesTheTranscriptWithAFile) {
  ASSERT_EQ(Record("walks/leave.walk", {"--choose", "3", "--seed", "10"}).status, 0);
  // Seed 10 draws this farewell. The CR LF endings do not count as a difference.
  folder_.Write("expected.txt", "Ida: Herbs? Salves? Or are you lost, dear?\r\n: Until we meet again.\r\n");
  EXPECT_EQ(Run({"replay", Path("walks/leave.walk"), "--expect", (folder_.path() / "expected.txt").string()})
                .status,
            0);
  folder_.Write("expected.txt", "Ida: Herbs?\r\n: Until we meet again.\r\n");
  auto run =
      Run({"replay", Path("walks/leave.walk"), "--expect", (folder_.path() / "expected.txt").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("-Ida: Herbs?\n+Ida: Herbs? Salves? Or are you lost, dear?\n"), std::string::npos)
      << run.out;
  // The same walk named twice counts as two. Wrong usage gives status 2, where a mismatch gives 1.
  run = Run({"replay", Path("walks/leave.walk"), Path("walks/leave.walk"), "--expect", "x.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--expect goes with exactly one walk"), std::string::npos);
}

TEST_F(WalkCommandTest, walkFilesThatCannotBeReadGiveStatusTwo) {
  ASSERT_EQ(Record("walks/leave.walk", {"--choose", "3", "--seed", "10"}).status, 0);
  folder_.Write("game/walks/broken.walk", "dialogue: ../dlg/00051Ida.dlg\nchoose: eleven\n");
  // One unreadable file decides the status, but the good walk in the same folder is still replayed
  // and reported. The 2 after the file name is the line of the bad choose entry.
  auto run = Run({"replay", Path("walks")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("broken.walk:2: the option line 'eleven' is not a whole number"), std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("ok      " + Path("walks/leave.walk")), std::string::npos);

  std::filesystem::create_directories(folder_.path() / "empty");
  // A folder without walks is an error, so a mistyped path cannot pass as a successful replay.
  run = Run({"replay", (folder_.path() / "empty").string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("no walk files (*.walk) in"), std::string::npos);
}

TEST_F(WalkCommandTest, playRefusesMembersAndRowsThatDoNotExist) {
  auto run = Record("walks/x.walk", {"--member", "wisdom=3", "--choose", "1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("'wisdom' is no member of the test character"), std::string::npos) << run.err;
  run = Record("walks/x.walk", {"--set", "Global Flag 99=1", "--choose", "1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("The dialogue has no world variable row 'Global Flag 99'."), std::string::npos)
      << run.err;
  // Both refusals above used this name, and neither may leave a walk file behind.
  EXPECT_FALSE(std::filesystem::exists(game() / "walks" / "x.walk"));
}

TEST_F(WalkCommandTest, coverageListsWhatNoWalkReachedPerDialogue) {
  ASSERT_EQ(Record("walks/marsh.walk", {"--choose", "2,1", "--seed", "11"}).status, 0);
  ASSERT_EQ(Record("walks/leave.walk", {"--choose", "3", "--seed", "10"}).status, 0);
  // Dialogues are named from the working folder.
  testing::ScopedWorkingFolder here(game());
  auto run = Run({"coverage", Path("walks")});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string name = "dlg/00051Ida.dlg";
  // The two walks choose three different options and show four NPC lines, so together is (4 + 3)
  // of (8 + 12), or 35.0%. The number after the file name is the line in the .dlg file, and
  // entries follow that order. Gaps alone leave the status at 0.
  EXPECT_EQ(
      run.out,
      name +
          ": 2 walk(s); NPC lines 4 of 8 shown (50.0%), options 3 of 12 chosen (25.0%), together 35.0%\n"
          "  " +
          name +
          ":3: option 11 of line 10 never chosen: \"I need something for a cough.\"\n"
          "  " +
          name +
          ":6: NPC line 20 never shown: \"Back again, @PCNAME@?\"\n"
          "  " +
          name +
          ":7: option 21 of line 20 never chosen: \"The usual.\"\n"
          "  " +
          name +
          ":8: option 22 of line 20 never chosen: \"Just passing by.\"\n"
          "  " +
          name +
          ":9: NPC line 30 never shown: \"Sage and honey. Two coins.\"\n"
          "  " +
          name +
          ":10: option 31 of line 30 never chosen: \"Here you are.\"\n"
          "  " +
          name +
          ":11: option 32 of line 30 never chosen: \"Too dear.\"\n"
          "  " +
          name +
          ":14: option 42 of line 40 never chosen: \"I will.\"\n"
          "  " +
          name +
          ":16: option 47 of line 45 never chosen: \"Fair enough.\"\n"
          "  " +
          name +
          ":18: NPC line 50 never shown: \"Thank you kindly. Mind the cough.\"\n"
          "  " +
          name +
          ":19: option 51 of line 50 never chosen: \"Bye.\"\n"
          "  " +
          name +
          ":20: NPC line 60 never shown: \"Have you seen my brother? He went to the marsh.\"\n"
          "  " +
          name + ":21: option 61 of line 60 never chosen: \"No.\"\n");
  // The minimum is held against the combined figure or a part of it; here 35.0% together is below
  // 40, which turns the status to 1.
  run = Run({"coverage", Path("walks"), "--minimum", "40"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("coverage below 40%"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace quorrin
