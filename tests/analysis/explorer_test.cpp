// Exploration of hand-made dialogues whose reachable and unreachable lines
// are known: lines that need a race, IN, money, a world flag nothing sets, a
// flag the dialogue sets itself, a script return and a script condition, a
// conflict, and a line nothing leads to.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "analysis/explore_report.h"
#include "analysis/explorer.h"
#include "analysis/random_plays.h"
#include "analysis/way_cover.h"
#include "analysis/walk_replay.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

const std::filesystem::path kMessages = std::filesystem::path(QUORRIN_TEST_DATA) / "walks" / "messages.scp";

// The script opens at line 30 when Global Flag 7 (read only by the script)
// is up, otherwise at line 1; option 107 returns to script line 2, which
// opens the dialogue at line 20.
const char* const kGateScript =
    "line if 43 n7 | then 4 n30 | else 4 n1\n"
    "line then 1\n"
    "line then 4 n20\n";

const char* const kGate =
    "{1}{Who goes there?}{Who goes there?}{}{}{}{}\n"
    "{101}{A dwarf, friend.}{}{1}{ra 2}{10}{}\n"
    "{102}{I'll pay.}{}{1}{$$ 50}{11}{}\n"
    "{103}{Let me think.}{}{9}{}{12}{}\n"
    "{104}{By order of the guild.}{}{1}{gf 12 1}{13}{}\n"
    "{105}{I rang the bell.}{}{1}{lf 3 1}{14}{}\n"
    "{106}{Rich and poor at once.}{}{1}{$$ 50, $$ -10}{15}{}\n"
    "{107}{Ask the captain.}{}{1}{}{-2}{}\n"
    "{108}{Bye.}{}{1}{}{0}{}\n"
    "{10}{Welcome, kinsman.}{Welcome, kinswoman.}{}{}{}{}\n"
    "{109}{Bye.}{}{1}{}{0}{}\n"
    "{11}{Fifty it is.}{Fifty it is.}{}{}{}{}\n"
    "{110}{Bye.}{}{1}{}{0}{}\n"
    "{12}{Ring the bell when ready.}{Ring the bell when ready.}{}{}{}{lf 3 1}\n"
    "{111}{Again.}{}{1}{}{1}{}\n"
    "{13}{The guild? Pass.}{The guild? Pass.}{}{}{}{}\n"
    "{112}{Bye.}{}{1}{}{0}{}\n"
    "{14}{You rang.}{You rang.}{}{}{}{}\n"
    "{113}{Bye.}{}{1}{}{0}{}\n"
    "{15}{Never seen.}{Never seen.}{}{}{}{}\n"
    "{114}{Bye.}{}{1}{}{0}{}\n"
    "{20}{The captain says no.}{The captain says no.}{}{}{}{}\n"
    "{115}{Bye.}{}{1}{}{0}{}\n"
    "{30}{The flag is up: go on.}{The flag is up: go on.}{}{}{}{}\n"
    "{116}{Thanks.}{}{1}{}{99}{}\n"
    "{40}{Nobody links here.}{Nobody links here.}{}{}{}{}\n"
    "{117}{Bye.}{}{1}{}{0}{}\n";

class ExplorerTest : public ::testing::Test {
 protected:
  ExplorerTest() {
    dialogue_ = folder_.Write("game/dlg/00077Gate.dlg", kGate);
    std::filesystem::create_directories(folder_.path() / "game" / "scr");
    WriteGameScriptFile(folder_.path() / "game" / "scr" / "00077Gate.scr", CompileGameScriptSource(kGateScript));
    std::filesystem::create_directories(program());
    settings_.program_folder = program();
    settings_.messages_file = kMessages;
  }

  std::filesystem::path program() const { return folder_.path() / "program"; }

  static std::map<LineNumber, const Witness*> ReachedByNumber(const ExplorationResult& result) {
    std::map<LineNumber, const Witness*> reached;
    for (std::size_t i = 0; i < result.records.size(); ++i) {
      if (result.reached[i]) reached[result.records[i].number] = &*result.reached[i];
    }
    return reached;
  }

  static std::map<LineNumber, std::string> Reasons(const ExplorationResult& result) {
    std::map<LineNumber, std::string> reasons;
    for (const auto& u : ExplainUnreached(result)) {
      reasons[result.records[static_cast<std::size_t>(u.index)].number] = u.reason;
    }
    return reasons;
  }

  testing::TempFolder folder_;
  std::filesystem::path dialogue_;
  ExploreSettings settings_;
  FixedClock clock_{LocalTime{2026, 12, 16, 12, 0, 0}};
};

TEST_F(ExplorerTest, ReachesWhatSomeSetupAllowsAndExplainsTheRest) {
  const ExplorationResult result = Explore(settings_, dialogue_, clock_);
  const auto reached = ReachedByNumber(result);
  for (LineNumber n : {1, 101, 102, 103, 104, 105, 107, 108, 10, 11, 12, 13, 14, 20, 30, 116}) {
    EXPECT_TRUE(reached.contains(n)) << "line " << n;
  }
  const auto reasons = Reasons(result);
  EXPECT_EQ(reasons.size(), 5u);
  EXPECT_NE(reasons.at(106).find("'$$ 50' (money is at least 50) and '$$ -10' (money is at most 9)"),
            std::string::npos)
      << reasons.at(106);
  EXPECT_NE(reasons.at(15).find("option 106 (its conditions conflict"), std::string::npos) << reasons.at(15);
  EXPECT_NE(reasons.at(40).find("no option links to it"), std::string::npos) << reasons.at(40);
  EXPECT_TRUE(reasons.contains(117));
  EXPECT_NE(reasons.at(114).find("its NPC line 15 is never presented (the option that leads there is never listed"),
            std::string::npos)
      << reasons.at(114);
  EXPECT_FALSE(result.budget_spent);

  // The setups that reach the guarded lines set what the guards read.
  const auto setup_of = [&](LineNumber n) { return SetupText(result.setups.at(reached.at(n)->setup)); };
  EXPECT_NE(setup_of(10).find("charrace=1"), std::string::npos) << setup_of(10);
  EXPECT_NE(setup_of(13).find("Global Flag 12=1"), std::string::npos) << setup_of(13);
  EXPECT_NE(setup_of(30).find("Global Flag 7=1"), std::string::npos) << setup_of(30);
  EXPECT_NE(setup_of(12).find("stat_intelligence=9"), std::string::npos) << setup_of(12);
  // The flag the dialogue sets itself is set by going round: 103, 111, 105.
  EXPECT_EQ(reached.at(14)->choices, (std::vector<LineNumber>{103, 111, 105}));
  EXPECT_EQ(reached.at(20)->choices, (std::vector<LineNumber>{107}));

  // Line 116 links to a line the dialogue does not have: an error, with the way there.
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].line, 30);
  EXPECT_EQ(result.errors[0].witness.choices, (std::vector<LineNumber>{116}));

  int unreached = 0;
  const std::string report = ExploreReportText(result, "00077Gate.dlg", settings_.budget, &unreached);
  EXPECT_EQ(unreached, 5);
  EXPECT_NE(report.find("00077Gate.dlg:6: option 106 is never listed: its conditions conflict"), std::string::npos)
      << report;
  EXPECT_NE(report.find(": error: "), std::string::npos) << report;
}

// The walks written for an exploration replay through the same session as
// quorrin-cli replay, and together they reach everything the exploration reached.
TEST_F(ExplorerTest, CoveringWalksReplayAndReachEverythingReached) {
  const ExplorationResult result = Explore(settings_, dialogue_, clock_);
  const auto ways = CoveringWays(result);
  ASSERT_FALSE(ways.empty());
  EXPECT_LE(ways.size(), 10u);
  ReplaySetup replay;
  replay.program_folder = folder_.path() / "replay";
  replay.messages_file = kMessages;
  replay.game_folder = std::string();
  std::set<RecordIndex> seen;
  for (std::size_t k = 0; k < ways.size(); ++k) {
    const auto file = folder_.path() / "walks" / ("gate-" + std::to_string(k) + ".walk");
    WalkRecord walk = WalkOfWay(result, result.ways[ways[k]], file, settings_.seed);
    // Through the file, as the user gets it.
    std::filesystem::create_directories(file.parent_path());
    WriteWalkFile(file, walk);
    const WalkRecord read = ReadWalkFile(file);
    EXPECT_EQ(read.members, walk.members);
    EXPECT_EQ(read.sets, walk.sets);
    const WalkOutcome outcome = ReplayWalk(read, file, replay, clock_);
    EXPECT_TRUE(outcome.failures.empty()) << file << ": " << (outcome.failures.empty() ? "" : outcome.failures[0]);
    seen.insert(outcome.shown.begin(), outcome.shown.end());
    seen.insert(outcome.chosen.begin(), outcome.chosen.end());
  }
  // Every NPC line reached was presented, every option reached but listed
  // only (never chosen) is the exception the walks need not take.
  for (std::size_t i = 0; i < result.records.size(); ++i) {
    if (result.reached[i] && result.records[i].is_npc_line()) {
      EXPECT_TRUE(seen.contains(static_cast<RecordIndex>(i))) << "line " << result.records[i].number;
    }
  }
}

TEST_F(ExplorerTest, TheBudgetEndsTheExplorationWithWhatWasLeft) {
  settings_.budget = 2;
  const ExplorationResult result = Explore(settings_, dialogue_, clock_);
  EXPECT_TRUE(result.budget_spent);
  EXPECT_EQ(result.states, 2);
  EXPECT_GT(result.untried + result.untried_setups, 0);
  const std::string report = ExploreReportText(result, "gate.dlg", settings_.budget);
  EXPECT_NE(report.find("gate.dlg: note: the state budget of 2 states was spent"), std::string::npos) << report;
}

// Asked to stop (Ctrl-C in the terminal), it ends where it is and reports
// what it reached, as a spent budget does, and says so instead.
TEST_F(ExplorerTest, AStopRequestEndsTheExplorationWithWhatWasReached) {
  int asked = 0;
  settings_.stop_requested = [&asked] { return ++asked > 3; };
  const ExplorationResult result = Explore(settings_, dialogue_, clock_);
  EXPECT_TRUE(result.stopped);
  EXPECT_FALSE(result.budget_spent);
  EXPECT_LE(result.states, 3);
  EXPECT_GT(result.untried + result.untried_setups, 0);
  const std::string report = ExploreReportText(result, "gate.dlg", settings_.budget);
  EXPECT_NE(report.find("gate.dlg: note: the exploration was stopped: "), std::string::npos) << report;
  EXPECT_EQ(report.find("state budget"), std::string::npos) << report;
}

TEST_F(ExplorerTest, RandomPlaysAreRepeatable) {
  const RandomPlays first = PlayAtRandom(settings_, dialogue_, clock_, 40, 5);
  const RandomPlays again = PlayAtRandom(settings_, dialogue_, clock_, 40, 5);
  EXPECT_EQ(first.plays, 40);
  EXPECT_EQ(first.hits, again.hits);
  // Every play begins at line 1 or 30.
  int openings = 0;
  for (std::size_t i = 0; i < first.records.size(); ++i) {
    if (first.records[i].number == 1 || first.records[i].number == 30) openings += first.hits[i];
  }
  EXPECT_GE(openings, 40);
}

// A dialogue without a script starts at its first NPC line; the walks name it.
TEST_F(ExplorerTest, ADialogueWithoutAScriptStartsAtItsFirstLine) {
  const auto plain = folder_.Write("game/dlg/00078Post.dlg",
                                   "{5}{Post?}{Post?}{}{}{}{}\n"
                                   "{101}{Yes.}{}{1}{}{6}{}\n"
                                   "{6}{Here.}{Here.}{}{}{}{}\n"
                                   "{102}{Bye.}{}{1}{}{0}{}\n");
  const ExplorationResult result = Explore(settings_, plain, clock_);
  ASSERT_TRUE(result.start_line);
  EXPECT_EQ(*result.start_line, 5);
  EXPECT_TRUE(ExplainUnreached(result).empty());
  const WalkRecord walk = WalkOfWay(result, result.ways.at(0), folder_.path() / "post.walk", 1);
  EXPECT_EQ(walk.start, 5);
}

}  // namespace
}  // namespace quorrin
