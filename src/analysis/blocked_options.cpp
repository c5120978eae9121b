/*
 * Walks the options under the presented NPC line in table order and collects those missing from
 * the listed ones whose evaluation, kept by the engine from the presentation, failed. No condition
 * is evaluated again here.
 */
#include "analysis/blocked_options.h"

#include <algorithm>

#include "engine/dialogue_rules.h"

namespace quorrin {

std::vector<BlockedOption> BlockedOptions(const DialogueEngine& engine, const DialogueLibrary& library) {
  std::vector<BlockedOption> blocked;
  const RecordIndex line = engine.PresentedLineIndex();
  if (line < 0) return blocked;
  const auto listed = engine.listed_options();
  for (RecordIndex i = line + 1; i < library.record_count(); ++i) {
    const DialogueRecord& option = library.record(i);
    if (option.is_npc_line()) break;
    if (!option.is_option()) continue;
    // Listed options are matched by line number, so an option that shares its number with a listed
    // one is skipped too.
    if (std::any_of(listed.begin(), listed.end(), [&](const ListedOption& o) { return o.number == option.number; }))
      continue;
    // Why, as the presentation's own evaluation of the option says.
    const OptionEvaluation* evaluation = engine.EvaluationOf(i);
    if (evaluation == nullptr || evaluation->passed) continue;
    blocked.push_back({i, option.number, WithPlayerName(option.text, engine.character().name),
                       WhyBlocked(*evaluation), engine.SkillNoteOf(i)});
  }
  return blocked;
}

}  // namespace quorrin
