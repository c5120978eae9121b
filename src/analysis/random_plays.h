#pragma once
// Random plays of a dialogue: how often each line and option comes up when
// a player picks setups and options at random.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "analysis/playground.h"

namespace quorrin {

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

}  // namespace quorrin
