// quorrin-cli explore, path --solve and voices.

#include "dialogue_folder_test.h"

namespace quorrin {
namespace {

// Option 101 needs money, 102 can never be listed, 104 needs money and a
// global variable, and line 30 has nothing leading to it. Lines 1 and 20 are
// voiced.
const char* const kFerry =
    "{1}{Fare, please.}{Fare, please.}{}{1}{}{}\n"
    "{101}{Here.}{}{1}{$$ 2}{20}{}\n"
    "{102}{Later.}{}{1}{$$ 2, $$ -1}{20}{}\n"
    "{20}{Sit still.}{Sit still, madam.}{}{2}{}{}\n"
    "{103}{Fine.}{}{1}{}{0}{}\n"
    "{104}{Rich.}{}{1}{$$ 90, gv 7 3}{0}{}\n"
    "{30}{Wet feet again.}{Wet feet again.}{}{}{}{}\n";

// Every line and option of it can be reached.
const char* const kFerryFixed =
    "{1}{Fare, please.}{Fare, please.}{}{1}{}{}\n"
    "{101}{Here.}{}{1}{$$ 2}{20}{}\n"
    "{20}{Sit still.}{Sit still, madam.}{}{2}{}{}\n"
    "{103}{Fine.}{}{1}{}{0}{}\n"
    "{104}{Rich.}{}{1}{$$ 90, gv 7 3}{0}{}\n";

// The default dialogue has one option and one line that cannot be reached, so a plain explore of
// it ends with status 1. Tests that need a dialogue without findings write kFerryFixed beside it.
class ExploreCommandTest : public testing::DialogueFolderTest {
 protected:
  ExploreCommandTest() : DialogueFolderTest(kFerry) {}
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(ExploreCommandTest, exploreReportsWhatIsReachedAndWhyTheRestIsNot) {
  auto run = Run({"explore", dialogue_});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(Has(run.out, dialogue_ + ": note: ")) << run.out;
  EXPECT_TRUE(Has(run.out, "2 of 3 NPC lines and 3 of 4 options reached.\n")) << run.out;
  EXPECT_TRUE(Has(run.out, dialogue_ + ":1: note: option 101 is listed for the start character, at the start.\n"))
      << run.out;
  // Option 104 needs a setup of its own: money 90 and global variable 7 at 3.
  const auto rich = run.out.find(dialogue_ + ":5: note: option 104 is listed for setup ");
  // Stops the test here if the note is absent, because the substr calls below would throw on npos.
  ASSERT_NE(rich, std::string::npos) << run.out;
  const std::string setup = run.out.substr(rich, run.out.find('\n', rich) - rich);
  // Cuts the setup's label out of the note, from "setup " up to the first comma. The label's
  // number depends on the search, so it is read from the output and then used to find the note
  // that describes the same setup.
  const std::string label = setup.substr(setup.find("setup "), setup.find(',') - setup.find("setup "));
  const auto described = run.out.find(dialogue_ + ": note: " + label + ": ");
  ASSERT_NE(described, std::string::npos) << run.out;
  const std::string values = run.out.substr(described, run.out.find('\n', described) - described);
  // In the writer's words.
  EXPECT_TRUE(Has(values, "Global Variable 7 = 3")) << values;
  // Option 104 needs money of at least 90, so a setup with more than that serves as well.
  EXPECT_TRUE(Has(values, "money 90") || Has(values, "money 400")) << values;

  // The first condition needs money of 2 or more and the second 0 or less, so no amount meets
  // both, and the report can name the two that clash.
  EXPECT_TRUE(Has(run.out, dialogue_ +
                               ":2: option 102 is never listed: its conditions conflict: '$$ 2' (money is at least "
                               "2) and '$$ -1' (money is at most 0) cannot hold together.\n"))
      << run.out;
  EXPECT_TRUE(Has(run.out, dialogue_ +
                               ":6: NPC line 30 is never reached: no option links to it and the script does not "
                               "open the dialogue there.\n"))
      << run.out;

  const std::string fixed = folder_.Write("game/dlg/01235Ern.dlg", kFerryFixed).string();
  run = Run({"explore", fixed});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_FALSE(Has(run.out, "never")) << run.out;

  run = Run({"explore", (folder_.path() / "gone.dlg").string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Has(run.err, "cannot read")) << run.err;
  // The dialogue is readable here, so the status 2 comes from the character file alone.
  run = Run({"explore", "--character", (folder_.path() / "gone.chr").string(), fixed});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Has(run.err, "cannot read the character file")) << run.err;
}

TEST_F(ExploreCommandTest, writtenWalksReplaceTheirOldSelvesAndReplay) {
  const auto walks = folder_.path() / "walks";
  // A walk left by an earlier run of this dialogue. Its number is higher than those written now,
  // so it would stay behind if files were only overwritten.
  folder_.Write("walks/01234Ern-7.walk", "stale");
  // Begins with the same letters but belongs to another dialogue name. Old walks must be matched
  // by the whole name up to the dash, or this file would be deleted too.
  folder_.Write("walks/01234Ernest-1.walk", "someone else's");

  auto run = Run({"explore", dialogue_, "--write-walks", walks.string()});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(Has(run.out, ": note: 1 walk written to " + walks.string() + ".\n")) << run.out;
  EXPECT_FALSE(std::filesystem::exists(walks / "01234Ern-7.walk"));
  EXPECT_TRUE(std::filesystem::exists(walks / "01234Ernest-1.walk"));
  // One way, for a setup with money and global variable 7, lists every option
  // that can be listed.
  ASSERT_TRUE(std::filesystem::exists(walks / "01234Ern-1.walk"));
  EXPECT_FALSE(std::filesystem::exists(walks / "01234Ern-2.walk"));
  // Its text is no walk, and replay is given the whole folder, so it has to go before the count of
  // one walk can hold.
  std::filesystem::remove(walks / "01234Ernest-1.walk");

  auto replay = Run({"replay", walks.string()});
  EXPECT_EQ(replay.status, 0) << replay.out << replay.err;
  EXPECT_TRUE(Has(replay.out, "1 walk(s) replayed, 0 failed.")) << replay.out;
  const std::string walk = testing::TempFolder::ReadFile(walks / "01234Ern-1.walk");
  // The walk stores the variable that option 104 needs, so replay can list that option without
  // further arguments.
  EXPECT_TRUE(Has(walk, "Global Variable 7=3")) << walk;
}

TEST_F(ExploreCommandTest, randomPlaysCountWhatComesUpAndRepeatForASeed) {
  auto first = Run({"explore", dialogue_, "--random", "20", "--seed", "7"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(Has(first.out, dialogue_ + ": note: 20 random plays (seed 7): ")) << first.out;
  EXPECT_TRUE(Has(first.out, dialogue_ + ":0: note: NPC line 1: 20 times\n")) << first.out;
  EXPECT_TRUE(Has(first.out, dialogue_ + ":2: note: option 102: 0 times\n")) << first.out;
  EXPECT_TRUE(Has(first.out, dialogue_ + ":6: note: NPC line 30: 0 times\n")) << first.out;
  auto again = Run({"explore", dialogue_, "--random", "20", "--seed", "7"});
  // The whole output must match, which holds only if the seed decides every random choice.
  EXPECT_EQ(again.out, first.out);

  auto bad = Run({"explore", dialogue_, "--budget", "0"});
  EXPECT_EQ(bad.status, 2);
}

// Solving gathers the conditions of the whole way, not just those of the target. For option 104
// these are money of at least 2 at option 101, then money of at least 90 and global variable 7 at
// 3; money 400 meets both limits.
TEST_F(ExploreCommandTest, pathSolveGivesValuesOrTheConflict) {
  auto run = Run({"path", "--solve", dialogue_, "104"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "A character and world that meet every condition along the way:\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "  Global Variable 7 = 3\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "As play arguments: ")) << run.out;
  EXPECT_TRUE(Has(run.out, " --member money=400")) << run.out;
  EXPECT_TRUE(Has(run.out, "--set \"Global Variable 7=3\"\n")) << run.out;

  // Option 102 stands at the opening line, so the clash lies in its own two conditions. The status
  // is 1, as for a line that cannot be reached.
  run = Run({"path", "--solve", dialogue_, "102"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.out,
                  "The conditions along the way cannot all hold: '$$ 2' (money is at least 2), '$$ -1' (money is "
                  "at most 0).\n"))
      << run.out;
}

TEST_F(ExploreCommandTest, voicesListsSamplesTheArchiveAndReach) {
  WriteSpeechCache();
  auto run = Run({"voices", "--csv", dialogue_});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("dialogue,line,male sample,female sample,male text,female text,male sample in archive,"
                          "female sample in archive,reached\r\n",
                          0),
            0u)
      << run.out;
  EXPECT_TRUE(Has(run.out, dialogue_ +
                               ",1,sound\\speech\\01234\\v1_m.mp3,sound\\speech\\01234\\v1_f.mp3,\"Fare, please.\","
                               "\"Fare, please.\",yes,no,yes\r\n"))
      << run.out;
  // The sample names use the speech number 2 from the fifth field, not the line number 20. Only
  // the text with a comma in it is quoted.
  EXPECT_TRUE(Has(run.out, dialogue_ + ",20,sound\\speech\\01234\\v2_m.mp3,sound\\speech\\01234\\v2_f.mp3,Sit still.,"
                                       "\"Sit still, madam.\",no,no,yes\r\n"))
      << run.out;
  // Line 30 has no sample.
  EXPECT_FALSE(Has(run.out, ",30,")) << run.out;

  run = Run({"voices", dialogue_});
  EXPECT_TRUE(Has(run.out, "line 20\n  male:   sound\\speech\\01234\\v2_m.mp3 [in archive: no]")) << run.out;
}

}  // namespace
}  // namespace quorrin
