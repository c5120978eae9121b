#pragma once
// The dialogue engine: the test state a dialogue is played against, and the
// operations that play it. One object per session; it reads the line table of
// the dialogue library it is given.
//
// Everything a test does is traced, one line per step, in `tracer` (the
// "Dialog command output window"). Lines marked extended are written only
// when `extended_trace` (EXTENDED_DLGTRACE_INFO) is on.

#include <functional>
#include <string>

#include "engine/dlg_library.h"
#include "engine/test_character.h"
#include "engine/world_variables.h"
#include "platform/env.h"
#include "platform/models.h"

namespace quorrin {

class DialogEngine {
 public:
  DialogEngine(Env& env, DlgLib& dlg);

  TestCharacter& character() { return character_; }
  const TestCharacter& character() const { return character_; }
  WorldVariables& vars() { return vars_; }
  const WorldVariables& vars() const { return vars_; }
  TextLinesModel& tracer() { return tracer_; }
  const TextLinesModel& tracer() const { return tracer_; }

  bool extended_trace = false;

  // Copies TestCharacter into the character editor; the editor subscribes.
  void update_char_editor() { character_shown.Notify(); }
  Notifier<> character_shown;

  // Whether the player option at table index `index` passes its gender,
  // minimum intelligence and condition field restrictions. An error while
  // evaluating (a value that is no number, a missing row, an empty item, a
  // skill index outside 0 to 15) blocks the option and is traced.
  bool DlgEvalOption(int index);

 private:
  // One condition item, normalised; whether it holds. `counted` tells
  // whether its code is one of the vocabulary at all.
  bool EvalConditionItem(const std::string& item, bool& counted);

  Env& env_;
  DlgLib& dlg_;
  TestCharacter character_;
  WorldVariables vars_;
  TextLinesModel tracer_;
};

}  // namespace quorrin
