#pragma once
// What the conditions of a dialogue and its script ask of the test character
// and the world, as comparisons the analyses can reason about: which values
// to try, whether the conditions along a way can hold together, and values
// that make them hold.
//
// A requirement reads one subject, a member of the test character (named as
// walk files and `play --member` name it: "stat_intelligence", "charrace",
// "skills[11]") or a world variable row ("Global Flag 12"), and compares it
// with a number. The comparisons are those the walk makes, boundaries
// included: `$$ 50` is "money at least 50", `$$ -10` "money at most 9".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/dialogue_library.h"
#include "engine/test_character.h"
#include "engine/world_variables.h"
#include "gamescripts/game_script.h"
#include "gamescripts/vocabulary.h"

namespace quorrin {

struct Subject {
  enum class Kind { kMember, kVariable };
  Kind kind = Kind::kMember;
  std::string name;

  auto operator<=>(const Subject&) const = default;
  bool operator==(const Subject&) const = default;
};

enum class Relation { kEqual, kNotEqual, kAtLeast, kAtMost };

struct Requirement {
  Subject subject;
  Relation relation = Relation::kEqual;
  std::int64_t value = 0;
  std::string item;    // as written: "$$ 50", "minimum IQ 9", "gender 1", a script line
  bool never = false;  // holds for no value at all (`ru 0`)
};

// Whether `value` of the subject meets the requirement.
bool Holds(const Requirement& requirement, std::int64_t value);
// The requirement that holds exactly when this one fails.
Requirement Negated(const Requirement& requirement);
// "money is at least 50", "Global Flag 12 is 1", "the race is Dwarf".
std::string RequirementWords(const Requirement& requirement);
// What a subject is called in a report: "the race", "IN", "money", "Repair",
// "Global Flag 12".
std::string SubjectWords(const Subject& subject);

// The values a subject can take, and the one a test starts with.
struct SubjectRange {
  std::int64_t low = 0;
  std::int64_t high = 0;
  std::int64_t start = 0;
};
SubjectRange RangeOf(const Subject& subject);

// The requirements of a player option: its gender restriction, its minimum
// IQ and its condition items. Items the walk neither requires nor checks
// (pa, unknown codes) are left out. When an item cannot be read (a value
// that is no number, an empty item, a skill outside 0 to 15) the walk blocks
// the option whatever the character: `unreadable` says which.
struct OptionRequirements {
  std::vector<Requirement> requirements;
  std::optional<std::string> unreadable;
};
OptionRequirements RequirementsOf(const DialogueRecord& option);

// One item of a condition field, normalised as the walk reads it (one item
// of ConditionItems), as a requirement; nothing for an item the walk
// ignores (pa, rp, unknown codes). Throws what the walk throws for an item
// it cannot read (ConversionError, LimitError for a skill outside 0 to 15).
std::optional<Requirement> ConditionItemRequirement(const std::string& item);

// The value a subject has in a test state now: the character's member, or
// the world variable row of that name read as the walk reads rows (its
// minus signs removed). Nothing when there is no such row or it holds no
// whole number.
std::optional<std::int64_t> ValueNow(const Subject& subject, const TestCharacter& character,
                                     const WorldVariables& vars);

// What the condition of a game script statement reads, as requirements that
// all hold when the condition holds; none for a condition that reads
// nothing the test sets up (or holds never, or always). `where` names the
// script line in the items.
std::vector<Requirement> ScriptConditionRequirements(const ScriptStatement& condition,
                                                     const OpcodeVocabulary& vocabulary, const std::string& where);

// Whether requirements can all hold at once. When they can, `values` has a
// value for every subject they read (its start value where that one does);
// when not, `conflict` names the fewest requirements that cannot hold
// together (a pair where there is one).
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
