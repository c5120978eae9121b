#pragma once
// Exploration: a dialogue played with the real engine over every way it can
// go, for characters and worlds derived from its own conditions.
//
// The test setups come from what the conditions read: for each member of the
// test character and each world variable a condition of the dialogue or of
// its script compares, the values on each side of each boundary; variables
// that something in the dialogue or the script sets start at their defaults,
// those only read are inputs and vary. The setups combine the values so that
// every pair of them meets in at least one setup. The first setup is the
// character as the test starts it.
//
// For each setup the walk begins as "Begin Dialog Test" begins it and every
// listed option of every presented line is chosen, going back with
// snapshots of the test state. A state (the presented line, its listed
// options and the values of everything the conditions and the script read)
// is explored once, whichever setup meets it first; a budget of states ends
// the exploration early.
//
// What is still unreached then gets setups of its own: the conditions along
// the shortest way to it are solved for values, and a world variable the
// dialogue itself assigns or computes is given the value it would have on a
// later visit. Up to three such rounds run, each only for what the rounds
// before left unreached.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/explore_inputs.h"
#include "analysis/pairwise_setups.h"
#include "analysis/playground.h"
#include "analysis/requirements.h"
#include "engine/dialogue_library.h"
#include "engine/session.h"
#include "gamescripts/game_script.h"
#include "gamescripts/vocabulary.h"
#include "platform/clock.h"

namespace quorrin {

// Ways longer than this many choices are cut there: a script that counts up
// on every return could otherwise lead on for ever.
inline constexpr std::size_t kLongestExploredWay = 2000;

struct ExplorationResult {
  std::filesystem::path dialogue;
  std::vector<DialogueRecord> records;
  std::optional<GameScript> script;
  std::optional<LineNumber> start_line;  // a dialogue without a script starts here
  std::vector<TestSetup> setups;
  DialogueInputs inputs;
  // By table index: the first way that presented the line or listed the option.
  std::vector<std::optional<Witness>> reached;
  std::vector<ExploreError> errors;
  int states = 0;
  bool budget_spent = false;
  bool stopped = false;    // stop_requested ended it
  int untried = 0;         // options listed but not tried when the budget was spent or it stopped
  int untried_setups = 0;  // setups not begun then
  bool cut_ways = false;   // some way was cut at the longest walk explored
  // Ways that ended (the dialogue closed, or nothing new came after them),
  // each with the table indexes it reached, for the set of walks.
  std::vector<Witness> ways;
  std::vector<std::vector<RecordIndex>> way_items;
  // Every way that ended, kept or not, and their choices together: the
  // walks a writer would have to play one by one for the same ground.
  std::size_t ways_ended = 0;
  std::size_t way_choices_total = 0;
};

// Throws what loading the dialogue throws (IoError...). `progress`, when
// given, is told the states explored so far now and then.
ExplorationResult Explore(const ExploreSettings& settings, const std::filesystem::path& dialogue,
                          const Clock& clock, const std::function<void(int)>& progress = {});

}  // namespace quorrin
