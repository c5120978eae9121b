#include "analysis/blocked_options.h"

#include <algorithm>

#include "analysis/requirements.h"
#include "engine/dialogue_rules.h"
#include "engine/test_character.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

// The value a requirement's subject has now; a world variable without a row
// reads as 0 (the walk would have stopped on it, with its box).
std::int64_t CurrentValue(const DialogueEngine& engine, const Subject& subject) {
  return ValueNow(subject, engine.character(), engine.vars()).value_or(0);
}

std::string WhyBlocked(const DialogueEngine& engine, const DialogueRecord& option) {
  const OptionRequirements needs = RequirementsOf(option);
  if (needs.unreadable) return *needs.unreadable;
  for (const Requirement& requirement : needs.requirements) {
    const std::int64_t value = CurrentValue(engine, requirement.subject);
    if (!requirement.never && Holds(requirement, value)) continue;
    if (requirement.never) return requirement.item + ": holds for no value";
    Requirement now = requirement;
    now.relation = Relation::kEqual;
    now.value = value;
    return requirement.item + ": " + RequirementWords(now);
  }
  return "its conditions hold now, but failed when the line was presented";
}

}  // namespace

std::vector<BlockedOption> BlockedOptions(const DialogueEngine& engine, const DialogueLibrary& library) {
  std::vector<BlockedOption> blocked;
  const RecordIndex line = engine.PresentedLineIndex();
  if (line < 0) return blocked;
  const auto listed_begin = engine.listed_options.begin();
  const auto listed_end = listed_begin + engine.option_count;
  for (RecordIndex i = line + 1; i < library.record_count(); ++i) {
    const DialogueRecord& option = library.record(i);
    if (option.is_npc_line()) break;
    if (!option.is_option()) continue;
    const bool listed = std::any_of(listed_begin, listed_end,
                                    [&](const ListedOption& o) { return o.number == option.number; });
    if (listed) continue;
    blocked.push_back({i, option.number, WithPlayerName(option.text, engine.character().name),
                       WhyBlocked(engine, option), engine.SkillNoteOf(i)});
  }
  return blocked;
}

}  // namespace quorrin
