#pragma once
// The options of the presented NPC line that are not listed because their
// conditions fail, each with the first condition that fails and what it
// read when the line was presented: "gf 12 1: Global Flag 12 is 0",
// "minimum IQ 9: IN is 8".

#include <string>
#include <vector>

#include "engine/dialogue_engine.h"
#include "engine/dialogue_library.h"

namespace quorrin {

struct BlockedOption {
  RecordIndex index = 0;
  LineNumber number = 0;
  std::string text;
  std::string why;
  std::string skill_note;  // as the presentation noted its skill tests (DialogueEngine::SkillNoteOf)
};

std::vector<BlockedOption> BlockedOptions(const DialogueEngine& engine, const DialogueLibrary& library);

}  // namespace quorrin
