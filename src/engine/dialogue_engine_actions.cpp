// Result actions: what an NPC line or a chosen option changes in the world.

#include <algorithm>
#include <limits>

#include "engine/dialogue_engine.h"
#include "engine/dialogue_rules.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

void DialogueEngine::RunActions(std::string_view field, std::int32_t line) {
  if (!field.empty()) tracer_.Append("(Line " + IntToStr(line) + ") Action: " + std::string(field));
  for (const ActionItem& item : ActionItems(field)) {
    const std::string& code = item.code;
    const std::string& word2 = item.first;
    const std::string& word3 = item.second;
    if (code == "ru") {
      vars_.SetIfPresent("Rumor " + ReplaceAll("-", "", word2), Contains(word2, "-") ? "0" : "1");
    } else if (code == "re") {
      const std::int64_t reaction = static_cast<std::int64_t>(character_.reaction) + StrToInt(word2);
      character_.reaction = static_cast<std::int32_t>(std::clamp<std::int64_t>(
          reaction, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    } else if (code == "fl") {
      PresentLine(StrToInt(word2), true);
    } else if (code == "qu") {
      vars_.SetIfPresent("Quest " + word2, word3);
    } else if (code == "lf") {
      vars_.SetIfPresent("Local flag " + word2, word3);
    } else if (code == "lc") {
      vars_.SetIfPresent("Counter " + word2, word3);
    } else if (code == "gf") {
      vars_.SetIfPresent("Global Flag " + word2, word3);
    } else if (code == "gv") {
      vars_.SetIfPresent("Global Variable " + word2, word3);
    }
  }
  DescribeVariables();
}

void DialogueEngine::DescribeVariables() {
  if (!loaded.global_flag_names_found) {
    // Nothing to describe from; what a dialogue loaded before described is gone.
    vars_.descriptions().Clear();
    return;
  }
  vars_.Describe(NameFiles{loaded.semes_folder, loaded.mes_folder, loaded.global_flag_names_found,
                           loaded.global_var_names_found, loaded.quest_names_found,
                           loaded.rumor_names_found});
}

}  // namespace quorrin
