#pragma once
// Small builders for game script tests: statements from operand lists, and a
// made-up vocabulary written as the game's four message files.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "gamescripts/game_script.h"
#include "support/temp_folder.h"

namespace quorrin::testing {

struct Operand {
  std::uint8_t kind = 0;
  std::int32_t value = 0;
  std::uint16_t focus = 0;
};

inline ScriptStatement Statement(std::int32_t opcode, std::initializer_list<Operand> operands = {}) {
  ScriptStatement statement;
  statement.opcode = opcode;
  std::size_t k = 0;
  for (const auto& operand : operands) {
    statement.operand_kinds[k] = operand.kind;
    statement.operand_values[k] = operand.value;
    statement.operand_focus[k] = operand.focus;
    ++k;
  }
  return statement;
}

// Operand shorthands with the kinds of the value vocabulary.
inline Operand Num(std::int32_t value) { return {OperandKind::kNumber, value, 0}; }
inline Operand GlobalVar(std::int32_t n) { return {OperandKind::kGlobalVariable, n, 0}; }
inline Operand Obj(std::uint8_t focus_index, std::int32_t value = 0) { return {focus_index, value, 0}; }

// The words of the test vocabulary. Focus word 5 is "Local Object".
inline constexpr const char* kTestValueWords[] = {"Counter",     "Global Variable", "Local",  "Number",
                                                  "Global Flag", "PC Variable",     "PC Flag"};
std::string TestFocusWord(int index);

// Message file text: one "{n}{text}" line per entry, CR LF line ends.
std::string MesText(std::initializer_list<std::pair<int, std::string_view>> entries);

// Writes action.mes, condition.mes, focus.mes and value.mes into
// `folder`/`semes_path` (such as "semes" or "data/semes"):
//   actions     0 "do nothing", 1 "end the script", 3 "go to line (num)",
//               4 "open the dialogue at line (num)", 10 "set (num) to (num)",
//               11 "set (num) to (num) plus (num)", 20 "give_(num)_to_(obj)";
//               entries 0 to 20 all exist (the others read "action n")
//   conditions  1 "it is daytime", 3 "local flag (num) is set",
//               4 "(num) equals (num)", 6 "(obj) has quest (num) at state (num)",
//               10 "(obj) has met the player"
//   focus       TestFocusWord(0..23)
//   values      kTestValueWords
void WriteTestVocabulary(const TempFolder& folder, std::string_view semes_path = "semes");

}  // namespace quorrin::testing
