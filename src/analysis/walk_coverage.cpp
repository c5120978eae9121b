/*
 * Merges the outcomes of replayed walks into one entry per dialogue, then turns each entry into
 * counts and a list of misses. Add unites the record indexes the walks reached. Result looks these
 * up by position in the record table kept from the dialogue's first walk, so the indexes must
 * refer to that table.
 */
#include "analysis/walk_coverage.h"

#include <cmath>

#include "text/format.h"

namespace quorrin {

void CoverageCollector::Add(const WalkOutcome& outcome) {
  // A walk whose dialogue could not be loaded has nothing to count.
  if (outcome.records.empty()) return;
  std::error_code error;
  // Different spellings of one path must meet in one entry; the first spelling seen is the one
  // reported.
  auto key = std::filesystem::weakly_canonical(outcome.dialogue, error);
  if (error) key = outcome.dialogue.lexically_normal();
  Entry& entry = entries_[key];
  if (entry.walks == 0) entry.dialogue = outcome.dialogue;
  if (entry.records.empty()) entry.records = outcome.records;
  ++entry.walks;
  if (!outcome.failures.empty()) ++entry.incomplete;
  entry.shown.insert(outcome.shown.begin(), outcome.shown.end());
  entry.chosen.insert(outcome.chosen.begin(), outcome.chosen.end());
}

std::vector<DialogueCoverage> CoverageCollector::Result() const {
  std::vector<DialogueCoverage> result;
  for (const auto& [key, entry] : entries_) {
    DialogueCoverage coverage;
    coverage.dialogue = entry.dialogue;
    coverage.walks = entry.walks;
    coverage.incomplete_walks = entry.incomplete;
    bool has_owner = false;
    std::int32_t owner = 0;
    for (std::size_t i = 0; i < entry.records.size(); ++i) {
      const DialogueRecord& record = entry.records[i];
      const int index = static_cast<int>(i);
      const bool option = record.is_option();
      if (!option) {
        has_owner = true;
        // Options belong to the last NPC line before them, so the owner carries over until the
        // next one.
        owner = record.number;
      }
      const bool reached = option ? entry.chosen.count(index) > 0 : entry.shown.count(index) > 0;
      (option ? coverage.options : coverage.npc_lines) += 1;
      if (reached) {
        (option ? coverage.options_chosen : coverage.npc_lines_shown) += 1;
        continue;
      }
      coverage.missed.push_back(
          {record.source_line, record.number, option, owner, option && has_owner, record.text});
    }
    result.push_back(std::move(coverage));
  }
  return result;
}

std::string CoveragePercent(int part, int whole) {
  // Rounded down, so that 100.0% means everything.
  const double percent = whole == 0 ? 100.0 : std::floor(1000.0 * part / whole) / 10.0;
  // 2999 of 3000 gives 999.67, cut to 999, so 99.9%; ordinary rounding would show 100.0%.
  return Format("%.1f%%", {percent});
}

}  // namespace quorrin
