#pragma once
// Coverage of recorded walks: which NPC lines the walks presented and which
// player options they chose, per dialogue, and what no walk reached.

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/walk_replay.h"

namespace quorrin {

// A record no walk reached: an NPC line never presented, an option never chosen.
struct CoverageMiss {
  int source_line = 0;      // where the record ends in its file (line feeds from 0)
  std::int32_t number = 0;  // its line number
  bool option = false;
  std::int32_t owner = 0;  // an option's NPC line (the record before its run of options)
  bool has_owner = false;  // false for options before the first NPC line
  std::string text;
};

struct DialogueCoverage {
  std::filesystem::path dialogue;
  int walks = 0;
  int incomplete_walks = 0;  // walks that could not be replayed to their end
  int npc_lines = 0;
  int npc_lines_shown = 0;
  int options = 0;
  int options_chosen = 0;
  std::vector<CoverageMiss> missed;  // in file order
};

class CoverageCollector {
 public:
  // Adds what one replayed walk reached (also a walk that stopped early: it
  // reached what it reached). A walk whose dialogue was not loaded adds nothing.
  void Add(const WalkOutcome& outcome);
  // One entry per dialogue, in the order of their paths.
  std::vector<DialogueCoverage> Result() const;

 private:
  struct Entry {
    std::filesystem::path dialogue;
    std::vector<DialogueRecord> records;
    std::set<int> shown;
    std::set<int> chosen;
    int walks = 0;
    int incomplete = 0;
  };
  std::map<std::filesystem::path, Entry> entries_;
};

// "71.4%": one decimal; nothing to cover counts as everything covered.
std::string CoveragePercent(int part, int whole);

}  // namespace quorrin
