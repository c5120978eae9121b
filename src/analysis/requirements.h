#pragma once
// What the conditions of a dialogue and its script ask of the test character
// and the world, as the walk tests them (ConditionTest, from the rules
// module), with what the analyses need besides: which values to try,
// whether the tests along a way can hold together, and values that make
// them hold.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/dialogue_library.h"
#include "engine/dialogue_rules.h"
#include "engine/test_character.h"
#include "engine/world_variables.h"
#include "gamescripts/game_script.h"
#include "gamescripts/vocabulary.h"

namespace quorrin {

// A test the walk makes, with the item it comes from: "$$ 50", "minimum IQ
// 9", "gender 1", "script line 3".
struct Requirement {
  ConditionTest test;
  std::string item;

  const Subject& subject() const { return test.subject; }
};

// Whether `value` of the subject meets the requirement: the walk's own comparison.
bool Holds(const Requirement& requirement, std::int64_t value);
// The requirement that holds exactly when this one fails.
Requirement Negated(const Requirement& requirement);
// "money is at least 50", "Global Flag 12 is 1", "the race is Dwarf",
// bounds that exclude themselves told by the value they let through
// (`$$ -10` is "money is at most 9").
std::string RequirementWords(const Requirement& requirement);

// The requirements of a player option: its minimum IQ, its condition items
// and its gender restriction. Items the walk neither requires nor checks
// (pa, unknown codes) are left out. When an item cannot be read (a value
// that is no number, an empty item, a skill outside 0 to 15) the walk blocks
// the option whatever the character: `unreadable` says which.
struct OptionRequirements {
  std::vector<Requirement> requirements;
  std::optional<std::string> unreadable;
};
OptionRequirements RequirementsOf(const DialogueRecord& option);

// The value a subject has in a test state now: the character's member, or
// the world variable row of that name. Nothing when there is no such row or
// it holds no whole number.
std::optional<std::int64_t> ValueNow(const Subject& subject, const TestCharacter& character,
                                     const WorldVariables& vars);

// What the condition of a game script statement asks, as requirements that
// all hold when it holds (ScriptConditionTests); `where` names the script
// line in the items.
std::vector<Requirement> ScriptConditionRequirements(const ScriptStatement& condition,
                                                     const OpcodeVocabulary& vocabulary, const std::string& where);

// Whether requirements can all hold at once, for a real character (RangeOf).
// When they can, `values` has a value for every subject they read (its
// start value where that one does); when not, `conflict` names the fewest
// requirements that cannot hold together (a pair where there is one).
struct Solution {
  bool holds = false;
  std::vector<std::pair<Subject, std::int64_t>> values;
  std::vector<Requirement> conflict;
};
Solution Solve(const std::vector<Requirement>& requirements);

// The values worth trying for a subject: on each side of every boundary
// the requirements on it draw, within its range, in increasing order.
std::vector<std::int64_t> ValuesToTry(const Subject& subject, const std::vector<Requirement>& requirements);

}  // namespace quorrin
