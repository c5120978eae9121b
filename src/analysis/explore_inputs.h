#pragma once
// What the conditions of a dialogue and its script read and what its
// actions set: the subjects an exploration varies and the rows the dialogue
// takes care of itself. Read from the rules module's tables.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/requirements.h"
#include "engine/dialogue_library.h"
#include "gamescripts/game_script.h"
#include "gamescripts/vocabulary.h"

namespace quorrin {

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

}  // namespace quorrin
