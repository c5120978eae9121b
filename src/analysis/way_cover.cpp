/*
 * Picks ways by greedy set cover, marking the records still to be reached, and turns a way into a
 * walk record with the setup and start line of the result it belongs to.
 */
#include "analysis/way_cover.h"

namespace quorrin {

std::vector<std::size_t> CoveringWays(const ExplorationResult& result) {
  std::vector<bool> wanted(result.records.size(), false);
  std::size_t left = 0;
  for (std::size_t i = 0; i < result.reached.size(); ++i) {
    if (result.reached[i]) {
      wanted[i] = true;
      ++left;
    }
  }
  std::vector<std::size_t> chosen;
  std::vector<bool> taken(result.ways.size(), false);
  while (left > 0) {
    std::size_t best = result.ways.size();
    std::size_t best_gain = 0;
    for (std::size_t w = 0; w < result.ways.size(); ++w) {
      if (taken[w]) continue;
      std::size_t gain = 0;
      for (RecordIndex index : result.way_items[w]) gain += wanted[static_cast<std::size_t>(index)] ? 1 : 0;
      // The strict comparison lets the lower index win a tie: gains 2, 3 and 3 pick way 1.
      if (gain > best_gain) {
        best = w;
        best_gain = gain;
      }
    }
    // No remaining way reaches a wanted record, so leaving is what keeps the loop from running
    // forever.
    if (best == result.ways.size()) break;
    taken[best] = true;
    chosen.push_back(best);
    for (RecordIndex index : result.way_items[best]) {
      // Lowering left for a still wanted record alone keeps it equal to the number of true entries
      // in wanted, even when ways overlap.
      if (wanted[static_cast<std::size_t>(index)]) {
        wanted[static_cast<std::size_t>(index)] = false;
        --left;
      }
    }
  }
  return chosen;
}

WalkRecord WalkOfWay(const ExplorationResult& result, const Witness& way, const std::filesystem::path& walk_file,
                     std::uint32_t seed) {
  const TestSetup& setup = result.setups.at(static_cast<std::size_t>(way.setup));
  WalkRecord walk;
  walk.dialogue = WalkRelativePath(result.dialogue, walk_file);
  if (!setup.character_file.empty()) walk.character_file = WalkRelativePath(setup.character_file, walk_file);
  walk.members = setup.members;
  walk.sets = setup.sets;
  walk.seed = seed;
  walk.start = result.start_line;
  walk.choices = way.choices;
  return walk;
}

}  // namespace quorrin
