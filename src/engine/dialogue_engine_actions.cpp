// Result actions: what an NPC line or a chosen option changes in the world.

#include <algorithm>
#include <limits>

#include "engine/dialogue_engine.h"
#include "engine/dialogue_rules.h"
#include "text/numbers.h"

namespace quorrin {

void DialogueEngine::RunActions(std::string_view field, std::int32_t line) {
  if (!field.empty()) {
    auto event = std::make_shared<WalkEvent>(ActionsRun{line, std::string(field)});
    events.Notify(*event);
    AppendTraceLines(event, extended_trace_, tracer_);
  }
  for (const ActionItem& item : ActionItems(field)) {
    const ActionStep step = ReadActionItem(item);
    if (step.code == nullptr) continue;
    switch (step.code->effect) {
      case ActionEffect::kSetRow:
      case ActionEffect::kRumor:
        vars_.SetIfPresent(step.row, step.value);
        break;
      case ActionEffect::kReaction: {
        const std::int64_t reaction = static_cast<std::int64_t>(character_.reaction) + StrToInt(item.first);
        character_.reaction = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            reaction, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        break;
      }
      case ActionEffect::kFlash:
        PresentLine(StrToInt(item.first), true);
        break;
    }
  }
  DescribeVariables();
}

void DialogueEngine::DescribeVariables() {
  if (!loaded_.name_files.Has(VariableFamily::kGlobalFlag)) {
    // Nothing to describe from; what a dialogue loaded_ before described is gone.
    vars_.descriptions().Clear();
    return;
  }
  vars_.Describe(loaded_.name_files);
}

}  // namespace quorrin
