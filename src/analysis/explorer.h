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

#include "analysis/requirements.h"
#include "analysis/walk_file.h"
#include "engine/dialogue_library.h"
#include "engine/session.h"
#include "gamescripts/game_script.h"
#include "gamescripts/vocabulary.h"
#include "platform/clock.h"

namespace quorrin {

// What is set before "Begin Dialog Test": a character file, then members of
// the test character, then world variable rows, as a walk file sets them.
struct TestSetup {
  std::string label;                    // "the start character", "setup 3", the file's name
  std::string why;                      // for a setup aimed at a line: "a later visit: ..."
  std::filesystem::path character_file;  // empty: the start values
  std::vector<std::pair<std::string, std::string>> members;
  std::vector<std::pair<std::string, std::string>> sets;
};
// "charrace=1, money=49, Global Flag 3=1", or the label alone.
std::string SetupText(const TestSetup& setup);

// What the conditions of a dialogue and its script read and what its
// actions set.
struct DialogueInputs {
  std::vector<Requirement> requirements;     // of every option and script line condition
  std::set<std::string> variables_set;       // rows an action of the dialogue or the script sets
  // The literal values those actions give them ("gf 21 1": Global Flag 21, 1).
  std::map<std::string, std::set<std::int64_t>> values_assigned;
  std::set<std::string> values_computed;  // rows a script sets to a computed value
  std::set<std::string> variables_read;      // rows a condition or a script statement reads
  std::set<Member> members_read;             // members a condition or a script statement reads
  std::vector<Subject> varied;               // what the setups vary, in a stable order
};
DialogueInputs InputsOf(const std::vector<DialogueRecord>& records, const GameScript* script,
                        const OpcodeVocabulary& vocabulary);

// The start character first, then setups that together hold every pair of
// values to try of two varied subjects (each value at least once).
std::vector<TestSetup> DeriveSetups(const DialogueInputs& inputs);

struct ExploreSettings {
  std::filesystem::path program_folder;  // start-up: settings, logs, the vocabulary
  std::filesystem::path messages_file;   // empty: the program folder's copy or the installed one
  int budget = 50000;      // states explored at most
  std::uint32_t seed = 1;  // the random generator at the start of each walk
  std::vector<std::filesystem::path> characters;  // saved characters tried besides the derived setups
};

// Ways longer than this many choices are cut there: a script that counts up
// on every return could otherwise lead on for ever.
inline constexpr std::size_t kLongestExploredWay = 2000;

// A way the exploration went: the setup and the options chosen by line number.
struct Witness {
  int setup = 0;
  std::vector<LineNumber> choices;
};

struct ExploreError {
  std::string text;
  LineNumber line = 0;  // the NPC line presented last before it (0: none yet)
  Witness witness;
};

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
  int untried = 0;         // options listed but not tried when the budget was spent
  int untried_setups = 0;  // setups not begun when the budget was spent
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

// N plays, each from a setup drawn among the derived ones and with each
// choice drawn uniformly among the listed options, until the dialogue ends
// or 200 choices were made. The same seed gives the same counts.
struct RandomPlays {
  std::vector<DialogueRecord> records;
  std::vector<int> hits;  // by table index: presentations of a line, listings of an option
  int plays = 0;
  std::vector<ExploreError> errors;
};
RandomPlays PlayAtRandom(const ExploreSettings& settings, const std::filesystem::path& dialogue, const Clock& clock,
                         int plays, std::uint32_t seed);

// A small set of the result's ways that together reach everything reached
// (greedy: the way reaching most of what is left first); indexes into ways.
std::vector<std::size_t> CoveringWays(const ExplorationResult& result);

// The way as a walk file at `walk_file` would hold it (its recorded sections
// left empty).
WalkRecord WalkOfWay(const ExplorationResult& result, const Witness& way, const std::filesystem::path& walk_file,
                     std::uint32_t seed);

}  // namespace quorrin
