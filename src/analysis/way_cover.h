#pragma once
// The walks that cover an exploration: a few of its ways that together
// reach everything it reached, as walk files.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "analysis/explorer.h"
#include "analysis/walk_file.h"

namespace quorrin {

// A small set of the result's ways that together reach everything reached
// (greedy: the way reaching most of what is left first); indexes into ways.
std::vector<std::size_t> CoveringWays(const ExplorationResult& result);

// The way as a walk file at `walk_file` would hold it (its recorded sections
// left empty).
WalkRecord WalkOfWay(const ExplorationResult& result, const Witness& way, const std::filesystem::path& walk_file,
                     std::uint32_t seed);

}  // namespace quorrin
