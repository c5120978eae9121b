#pragma once
// What an exploration found, in words: why a line or an option was never
// reached, and the report quorrin-cli explore prints.

#include <set>
#include <string>
#include <vector>

#include "analysis/dialogue_graph.h"
#include "analysis/explorer.h"
#include "analysis/subject_names.h"

namespace quorrin {

struct Unreached {
  RecordIndex index = 0;
  std::string reason;  // "no option links to it ...", "its conditions conflict: ..."
};

// Every NPC line and option the exploration did not reach, in file order,
// with the reason: nothing leads there (read from the files), the conditions
// of the option (or of every option that leads to the line) cannot hold
// together, or no setup and no way explored met them.
std::vector<Unreached> ExplainUnreached(const ExplorationResult& result);

// "choose 101, 103" or "at the start".
std::string ChoicesText(const std::vector<LineNumber>& choices);
// A setup in the writer's words: "Bryn.chr, race Dwarf, money 49, Global
// Flag 3 (The gate is open) = 1". `names` may be nullptr.
std::string SetupWords(const TestSetup& setup, const SubjectNames* names);
// "setup 3 (race Dwarf, money 49)" or "the start character".
std::string SetupName(const ExplorationResult& result, int setup, const SubjectNames* names = nullptr);

// The report of one dialogue as gcc-style lines: `shown` names the file.
// Reached lines and options are notes; what is never reached and the errors
// met are reported without. `unreached` and `errors` are told how many.
std::string ExploreReportText(const ExplorationResult& result, const std::string& shown, int budget,
                              int* unreached = nullptr);

// What a way through the dialogue asks of the character and the world: the
// restrictions of every option it chooses, and the conditions of the script
// lines it passes, held or failed as the way takes them. Options whose
// conditions cannot be read are named in `unreadable`.
struct WayNeeds {
  std::vector<Requirement> requirements;
  std::vector<std::string> unreadable;
};
WayNeeds NeedsAlong(const DialogueGraph& graph, const DialogueGraph::Path& path,
                    const OpcodeVocabulary& vocabulary);

}  // namespace quorrin
