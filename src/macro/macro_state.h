#pragma once
// One macro-script interpreter state: the variables a script declared or a
// host defined, the compiled commands and their operands.
//
// The tables have fixed capacities (6,001 variables, 101 commands, 101
// operands); adding past them throws LimitError. Variables are only ever
// added; Reset() empties all tables, as reading a new script does. The state
// keeps the Ui through which its errors are shown and, when attached, the
// stream of its diagnostic lines.

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "macro/macro_command.h"
#include "macro/script_value.h"
#include "platform/ui.h"

namespace quorrin {

// Type codes recorded with a variable (the type word it was defined with).
inline constexpr std::int32_t kTypeInt = 4352;    // 0x1100, also bool
inline constexpr std::int32_t kTypeChar = 4608;   // 0x1200
inline constexpr std::int32_t kTypeFloat = 5120;  // 0x1400

inline constexpr std::size_t kVariableNameLength = 56;

struct MacroVariable {
  std::string name;
  ScriptValue value;
  std::int32_t type_code = 0;
};

class MacroState {
 public:
  static constexpr int kVariableSlots = 6001;
  static constexpr int kCommandSlots = 101;
  static constexpr int kOperandSlots = 101;

  explicit MacroState(Ui& ui) : ui_(&ui) {}
  MacroState(const MacroState&) = delete;
  MacroState& operator=(const MacroState&) = delete;

  Ui& ui() const { return *ui_; }

  // The interpreter's diagnostic lines go to this stream when one is
  // attached, and are dropped otherwise.
  void set_diagnostics(std::ostream* stream) { diagnostics_ = stream; }
  void Diagnostic(std::string_view line) const {
    if (diagnostics_ != nullptr) *diagnostics_ << line << '\n' << std::flush;
  }

  int variable_count() const { return static_cast<int>(variables_.size()); }
  const MacroVariable& variable_at(int slot) const { return variables_.at(static_cast<std::size_t>(slot)); }
  MacroVariable& variable_at(int slot) { return variables_.at(static_cast<std::size_t>(slot)); }
  // The slot of the first variable named exactly `name`, or -1.
  int FindSlot(const std::string& name) const;
  // The length of the longest variable name; no longer name can be found.
  std::size_t LongestName() const { return longest_name_; }
  // Adds a variable in slot variable_count. Throws LimitError when full.
  void AddVariable(MacroVariable v);

  // Empties every table; the text of `header` goes too.
  void Reset();

  std::vector<MacroCommand> commands;
  std::int32_t command_count = 0;
  std::vector<MacroOperand> operands;
  std::int32_t operand_count = 0;
  std::string header;

 private:
  Ui* ui_;
  std::ostream* diagnostics_ = nullptr;
  std::vector<MacroVariable> variables_;
  std::unordered_map<std::string, int> first_slot_;  // name -> lowest slot
  std::size_t longest_name_ = 0;
};

}  // namespace quorrin
