// Replaying walks through the session: the choices by option line number,
// the comparison with the recording, and what stops a walk.

#include "analysis/walk_replay.h"

#include <gtest/gtest.h>

#include "analysis/walk_coverage.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "platform/files.h"
#include "support/temp_folder.h"
#include "text/words.h"

namespace quorrin {
namespace {

// Writes a small game folder with one dialogue and its script, replays a walk over it and checks
// what comes out. ReplayWalk turns a walk record into a WalkOutcome with transcript, variables,
// failures and the table positions shown and chosen. Several tests first call Record to keep such
// an outcome in walk_, then change the dialogue on disk with EditDialogue and hand a second replay
// to WalkDifferences, which gives an empty text when nothing differs. An edit made before Record
// would become part of the recording. Coverage is worked out from the outcomes alone, so its test
// needs no recording.
const std::filesystem::path kMessages = std::filesystem::path(QUORRIN_TEST_DATA) / "walks" / "messages.scp";

const char* const kFerry =
    "{1}{Morning, @PCNAME@.}{Morning, @pcname@.}{}{}{}{gf 12 1}\n"
    "{101}{I need to cross.}{}{1}{}{2}{}\n"
    "{102}{Not today.}{}{1}{}{0}{}\n"
    "{2}{Hop in.}{Hop in, madam.}{}{}{}{fl 10}\n"
    "{103}{Thanks.}{}{1}{}{-1}{}\n"
    "{104}{Clever words.}{}{5}{gf 12 1}{20}{gv 3 7}\n"
    "{10}{(Tam spits.)}{(Tam spits.)}{}{}{}{}\n"
    "{20}{Across we go.}{Across we go.}{}{}{}{}\n"
    "{105}{Bye.}{}{1}{}{0}{}\n"
    "{30}{Nobody comes here.}{Nobody comes here.}{}{}{}{}\n";

class WalkReplayTest : public ::testing::Test {
 protected:
  WalkReplayTest() {
    folder_.Write("game/dlg/00042Tam.dlg", kFerry);
    UseScript("line then 4 n1\nline then 4 n20\n");
    setup_.program_folder = folder_.path() / "program";
    setup_.messages_file = kMessages;
    setup_.game_folder = std::string();
    walk_.dialogue = "../game/dlg/00042Tam.dlg";
    walk_.members = {{"charname", "Ann"}};
    walk_.seed = 5;
    walk_.choices = {101, 104};
  }

  void UseScript(const std::string& source) {
    std::filesystem::create_directories(folder_.path() / "game" / "scr");
    WriteGameScriptFile(folder_.path() / "game" / "scr" / "00042Tam.scr", CompileGameScriptSource(source));
  }

  // Works on the file, not on walk_, and takes effect because each replay loads the dialogue
  // again. The text to find must be quoted exactly as it stands in kFerry.
  void EditDialogue(const std::string& find, const std::string& replacement) {
    const auto file = folder_.path() / "game" / "dlg" / "00042Tam.dlg";
    WriteFile(file, ReplaceAll(find, replacement, ReadWholeFile(file)));
  }

  WalkOutcome Replay() { return ReplayWalk(walk_, walk_file(), setup_, clock_); }
  std::filesystem::path walk_file() const { return folder_.path() / "walks" / "ferry.walk"; }

  // Records what a replay gives as the walk's expected outcome.
  void Record() {
    WalkOutcome outcome = Replay();
    // The message after << is built only when the check fails, so front() is not called on an
    // empty list. A failure here leaves Record but not the calling test.
    ASSERT_TRUE(outcome.failures.empty()) << outcome.failures.front();
    walk_.transcript = outcome.transcript;
    walk_.variables = outcome.variables;
  }

  testing::TempFolder folder_;
  FixedClock clock_{LocalTime{2026, 12, 16, 11, 0, 0}};
  ReplaySetup setup_;
  WalkRecord walk_;
};

TEST_F(WalkReplayTest, playsTheChoicesByLineNumberAndKeepsWhatCameOut) {
  WalkOutcome outcome = Replay();
  EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front();
  EXPECT_EQ(outcome.transcript,
            (std::vector<std::string>{"Tam: Morning, Ann.", "Ann: I need to cross.", "Tam: (Tam spits.)",
                                      "Tam: Hop in, madam.", "Ann: Clever words.", "Tam: Across we go."}));
  EXPECT_NE(std::find(outcome.variables.begin(), outcome.variables.end(), "Global Flag 12=1"),
            outcome.variables.end());
  EXPECT_NE(std::find(outcome.variables.begin(), outcome.variables.end(), "Global Variable 3=7"),
            outcome.variables.end());
  // Table indexes: lines 1, 10 (flashed), 2 and 20; options 101 and 104.
  EXPECT_EQ(outcome.shown, (std::vector<int>{0, 6, 3, 7}));
  EXPECT_EQ(outcome.chosen, (std::vector<int>{1, 5}));
  // The line table as loaded: numbers and the physical lines they come from.
  std::vector<std::string> records;
  // Physical lines count from 0. They equal the table indexes here because each record of kFerry
  // stands on one line of its own.
  for (const DialogueRecord& record : outcome.records) {
    records.push_back(std::to_string(record.number) + "@" + std::to_string(record.source_line));
  }
  EXPECT_EQ(records, (std::vector<std::string>{"1@0", "101@1", "102@2", "2@3", "103@4", "104@5", "10@6",
                                               "20@7", "105@8", "30@9"}));
}

TEST_F(WalkReplayTest, optionsInAnotherOrderAreStillFoundByTheirLineNumbers) {
  Record();
  // Chosen by list position, the second choice would now be "Thanks.".
  EditDialogue("{103}{Thanks.}{}{1}{}{-1}{}\n{104}{Clever words.}{}{5}{gf 12 1}{20}{gv 3 7}\n",
               "{104}{Clever words.}{}{5}{gf 12 1}{20}{gv 3 7}\n{103}{Thanks.}{}{1}{}{-1}{}\n");
  // The recording holds no table positions, so moving 104 from index 5 to index 4 leaves nothing
  // to report.
  EXPECT_EQ(WalkDifferences(walk_, "ferry.walk", Replay()), "");
}

TEST_F(WalkReplayTest, aChangedLineShowsAsADiffOfTheTranscript) {
  Record();
  EditDialogue("{Hop in, madam.}", "{Hop in, madam, and mind the step.}");
  EXPECT_EQ(WalkDifferences(walk_, "ferry.walk", Replay()),
            "--- recorded transcript (ferry.walk)\n+++ replayed transcript\n@@ -1,6 +1,6 @@\n"
            " Tam: Morning, Ann.\n Ann: I need to cross.\n Tam: (Tam spits.)\n"
            "-Tam: Hop in, madam.\n+Tam: Hop in, madam, and mind the step.\n"
            " Ann: Clever words.\n Tam: Across we go.\n");
}

TEST_F(WalkReplayTest, aChangedActionShowsAsADiffOfTheVariables) {
  Record();
  EditDialogue("{gv 3 7}", "{gv 3 8}");
  const std::string differences = WalkDifferences(walk_, "ferry.walk", Replay());
  EXPECT_NE(differences.find("--- recorded variables (ferry.walk)\n+++ replayed variables\n"),
            std::string::npos)
      << differences;
  // The leading line break ties the match to whole lines, with the removed value directly above
  // the added one.
  EXPECT_NE(differences.find("\n-Global Variable 3=7\n+Global Variable 3=8\n"), std::string::npos)
      << differences;
  // A part that agrees with the recording is left out, heading included.
  EXPECT_EQ(differences.find("transcript"), std::string::npos) << differences;
}

TEST_F(WalkReplayTest, aChoiceThatIsNoLongerListedStopsTheWalkNamingWhatIs) {
  Record();
  EditDialogue("{104}{Clever words.}", "{106}{Clever words.}");
  WalkOutcome outcome = Replay();
  ASSERT_EQ(outcome.failures,
            std::vector<std::string>{"choice 2 (option line 104) is not listed after NPC line 2; listed: 103 "
                                     "\"Thanks.\", 106 \"Clever words.\""});
  const std::string differences = WalkDifferences(walk_, "ferry.walk", outcome);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // failure comes before the diff.
  EXPECT_EQ(differences.rfind(outcome.failures[0] + "\n--- recorded transcript", 0), 0u) << differences;
  EXPECT_NE(differences.find("\n-Ann: Clever words.\n-Tam: Across we go.\n"), std::string::npos)
      << differences;
  // The replay stopped before gv 3 7 could run, yet no variables section appears: after a stop
  // only the transcript is compared.
  EXPECT_EQ(differences.find("variables"), std::string::npos) << differences;

  // A blocked option is not listed either; nothing at all is listed once
  // the dialogue has ended.
  walk_.choices = {102, 101};
  // Option 102 leads to 0 and ends the dialogue, so the second choice has no list to be looked up
  // in and the message says so instead.
  outcome = Replay();
  EXPECT_EQ(outcome.failures, std::vector<std::string>{"choice 2 (option line 101): the dialogue has ended"});
}

TEST_F(WalkReplayTest, membersAndWorldVariablesAreSetAfterTheLoad) {
  // Nothing but the walk sets the flag that "Clever words." needs.
  EditDialogue("{Morning, @pcname@.}{}{}{}{gf 12 1}", "{Morning, @pcname@.}{}{}{}{}");
  const std::string not_listed =
      "choice 2 (option line 104) is not listed after NPC line 2; listed: 103 \"Thanks.\"";
  struct Case {
    std::vector<std::pair<std::string, std::string>> members;
    std::vector<std::pair<std::string, std::string>> sets;
    std::vector<std::string> failures;
  };
  // The second case shows that loading leaves the flag at 0, so the first can pass only if the
  // walk's value is set after the load. In the third the flag is right but intelligence 3 is under
  // the 5 that 104 needs. The fourth names a row that does not exist, which is reported and not
  // ignored.
  const Case cases[] = {
      {{}, {{"Global Flag 12", "1"}}, {}},
      {{}, {}, {not_listed}},                                                   // the flag as loaded: 0
      {{{"stat_intelligence", "3"}}, {{"Global Flag 12", "1"}}, {not_listed}},  // too dull
      {{}, {{"Global Flag 99", "1"}}, {"set: the dialogue has no world variable row 'Global Flag 99'"}},
  };
  for (const Case& c : cases) {
    // The members are built anew for each case; otherwise the intelligence of 3 would carry over
    // into the case after it.
    walk_.members = {{"charname", "Ann"}};
    walk_.members.insert(walk_.members.end(), c.members.begin(), c.members.end());
    walk_.sets = c.sets;
    WalkOutcome outcome = Replay();
    EXPECT_EQ(outcome.failures, c.failures) << ::testing::PrintToString(c.sets);
    if (c.failures.empty()) {
      EXPECT_EQ(outcome.transcript.back(), "Tam: Across we go.");
    }
  }
}

TEST_F(WalkReplayTest, aCharacterFileIsReadByTheReaderTheCallerLends) {
  folder_.Write("walks/sir.chr", "male");
  walk_.character_file = "sir.chr";
  std::filesystem::path read;
  // This reader never opens the file; it notes the path it was given and sets gender 1, which
  // selects the first text of an NPC line.
  setup_.read_character = [&](const std::filesystem::path& file, TestCharacter& character, const Env&) {
    read = file;
    character.gender = 1;
  };
  WalkOutcome outcome = Replay();
  EXPECT_EQ(read, folder_.path() / "walks" / "sir.chr");
  EXPECT_EQ(outcome.transcript.at(3), "Tam: Hop in.");

  // An error thrown by the reader must end as a failure of the walk, with its text at the end of
  // the message, and not leave ReplayWalk.
  setup_.read_character = [](const std::filesystem::path&, TestCharacter&, const Env&) {
    throw IoError("unreadable");
  };
  outcome = Replay();
  EXPECT_EQ(outcome.failures,
            std::vector<std::string>{"the character file " + (folder_.path() / "walks" / "sir.chr").string() +
                                     " cannot be read: unreadable"});
}

TEST_F(WalkReplayTest, withoutAScriptTheWalkStartsAtItsStartLine) {
  std::filesystem::remove(folder_.path() / "game" / "scr" / "00042Tam.scr");
  walk_.start = 2;
  walk_.choices = {103};
  WalkOutcome outcome = Replay();
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(outcome.transcript,
            (std::vector<std::string>{"Tam: (Tam spits.)", "Tam: Hop in, madam.", "Ann: Thanks."}));

  // Number 101 exists in the dialogue but belongs to an option, so existence alone is not enough
  // for a start line.
  walk_.start = 101;
  EXPECT_EQ(Replay().failures.front(), "the start line 101 is not an NPC line of the dialogue");
  walk_.start.reset();
  EXPECT_EQ(Replay().failures.front(),
            "the dialogue has no script, and the walk names no start line (start: N)");
}

TEST_F(WalkReplayTest, aMissingDialogueIsAFailureNotTheEndOfTheProgram) {
  walk_.dialogue = "../game/dlg/gone.dlg";
  // The message names the resolved path, with the ../ already worked out against the walk's
  // folder.
  EXPECT_EQ(Replay().failures, std::vector<std::string>{
                                   "the dialogue " + (folder_.path() / "game" / "dlg" / "gone.dlg").string() +
                                   " does not exist"});
}

TEST_F(WalkReplayTest, anExpectedTranscriptStandsInForTheRecordedOne) {
  Record();
  std::vector<std::string> expected = *walk_.transcript;
  expected[0] = "Tam: Evening, Ann.";
  const std::string differences = WalkDifferences(walk_, "ferry.walk", Replay(), &expected, "evening.txt");
  EXPECT_EQ(
      differences.rfind("--- expected transcript (evening.txt)\n+++ replayed transcript\n@@ -1,4 +1,4 @@\n"
                        "-Tam: Evening, Ann.\n+Tam: Morning, Ann.\n",
                        0),
      0u)
      << differences;
}

TEST_F(WalkReplayTest, coverageUnitesTheWalksOfADialogue) {
  CoverageCollector collector;
  collector.Add(Replay());
  walk_.choices = {102};
  collector.Add(Replay());
  // A walk whose dialogue is gone counts for nothing.
  WalkRecord gone = walk_;
  gone.dialogue = "../game/dlg/gone.dlg";
  collector.Add(ReplayWalk(gone, walk_file(), setup_, clock_));
  std::vector<std::string> dialogues;
  std::vector<std::string> missed;
  for (const DialogueCoverage& coverage : collector.Result()) {
    dialogues.push_back(coverage.dialogue.filename().string() + ": " + std::to_string(coverage.walks) +
                        " walks, lines " + std::to_string(coverage.npc_lines_shown) + "/" +
                        std::to_string(coverage.npc_lines) + ", options " +
                        std::to_string(coverage.options_chosen) + "/" + std::to_string(coverage.options));
    for (const auto& miss : coverage.missed) {
      missed.push_back(std::string(miss.option ? "option " : "line ") + std::to_string(miss.number) +
                       (miss.option ? " of " + std::to_string(miss.owner) : "") + " \"" + miss.text + "\" @" +
                       std::to_string(miss.source_line));
    }
  }
  EXPECT_EQ(dialogues, std::vector<std::string>{"00042Tam.dlg: 2 walks, lines 4/5, options 3/5"});
  // The misses come in file order. The owner of an option is the NPC line it answers: 2 for 103,
  // 20 for 105.
  EXPECT_EQ(missed,
            (std::vector<std::string>{"option 103 of 2 \"Thanks.\" @4", "option 105 of 20 \"Bye.\" @8",
                                      "line 30 \"Nobody comes here.\" @9"}));
  EXPECT_EQ(CoveragePercent(4, 5), "80.0%");
  // Percentages are cut off, not rounded: 1999 of 2000 is 99.95 and shows as 99.9%, so 100.0% is
  // never shown while something is missed. A total of 0 counts as fully covered.
  EXPECT_EQ(CoveragePercent(2, 3), "66.6%");
  EXPECT_EQ(CoveragePercent(1999, 2000), "99.9%");
  EXPECT_EQ(CoveragePercent(0, 0), "100.0%");
}

}  // namespace
}  // namespace quorrin
