/*
 * Builds compiled statements in the macro state: NewCommand prepares the slot at command_count,
 * NewOperand types a token and links it to that command, and the caller commits by raising the
 * counts. Operands are counted as soon as they are stored, whereas a command stays provisional
 * until its statement is complete.
 */
#include "macro/macro_command.h"

#include "macro/macro_state.h"
#include "platform/errors.h"
#include "text/numbers.h"

namespace quorrin {

// Index 10 of the arguments is word 12, the last of its field; index 11 would be word 13, the
// first operator, and is refused.
std::int32_t& MacroCommand::Field(int first, int size, int index, const char* what) {
  if (index < 0 || index >= size) {
    throw LimitError("A statement may hold at most " + std::to_string(size) + " " + what);
  }
  return words[static_cast<std::size_t>(first + index)];
}

MacroCommand& NewCommand(MacroState& state) {
  if (state.command_count >= MacroState::kCommandSlots) {
    throw LimitError("Too many statements: a script holds at most " +
                     std::to_string(MacroState::kCommandSlots) + " statements");
  }
  auto slot = static_cast<std::size_t>(state.command_count);
  if (state.commands.size() <= slot) state.commands.resize(slot + 1);
  // The slot may still hold words from a statement that was abandoned, so it is zeroed even when
  // no resize was needed.
  state.commands[slot] = MacroCommand{};
  return state.commands[slot];
}

int AddOperand(ScriptValue value, MacroState& state) {
  if (state.operand_count >= MacroState::kOperandSlots) {
    throw LimitError("Too many operands: a script holds at most " +
                     std::to_string(MacroState::kOperandSlots) + " operands");
  }
  int slot = state.operand_count;
  if (state.operands.size() <= static_cast<std::size_t>(slot))
    state.operands.resize(static_cast<std::size_t>(slot) + 1);
  state.operands[static_cast<std::size_t>(slot)] = MacroOperand{slot, std::move(value)};
  ++state.operand_count;
  return slot;
}

int NewOperand(std::string_view token, MacroState& state) {
  int digits = 0;
  int letters = 0;
  for (char c : token) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= '0' && byte <= '9') ++digits;
    if (byte == '%' || byte == '.' || (byte >= 0x41 && byte <= 0xF6)) ++letters;
  }
  ScriptValue value;
  if (digits >= 1 && letters == 0) {
    value = ScriptValue::Integer(StrToInt(token));
  } else if (digits >= 1 && letters == 1) {
    state.ui().ShowMessage(MessageKind::kPlain, "Float!");
    // The detour through float drops precision on purpose of the typing rule: "0.1" is kept as
    // about 0.100000001, not as the nearest double.
    value = ScriptValue::Float(static_cast<double>(static_cast<float>(StrToFloat(token))));
    state.Diagnostic(value.ToText());
  } else if ((digits == 0 && letters >= 1) || (digits >= 1 && letters >= 3)) {
    value = ScriptValue::Text(std::string(token));
  }
  // This overrides the table for formats such as "%5d": one digit and two counted bytes (% and d)
  // give empty above, and the token becomes text here.
  if (token.find('%') != std::string_view::npos) value = ScriptValue::Text(std::string(token));

  // The command being built is the one in slot command_count.
  MacroCommand& building = state.commands.at(static_cast<std::size_t>(state.command_count));
  // Taking the reference first makes a twelfth argument fail before an operand slot is used up. It
  // points into commands, so growing operands cannot invalidate it.
  std::int32_t& arg = building.arg_slot(building.arg_count());
  int slot = AddOperand(std::move(value), state);
  arg = slot;
  return slot;
}

// Unlike NewOperand, this never yields a float or an empty value and stores nothing in the state:
// "10" gives the integer 10, "x1" gives text.
ScriptValue TypeConditionWord(std::string_view word) {
  bool digit = false;
  bool letter = false;
  for (char c : word) {
    digit = digit || (c >= '0' && c <= '9');
    letter = letter || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  }
  if (digit && !letter) return ScriptValue::Integer(StrToInt(word));
  return ScriptValue::Text(std::string(word));
}

}  // namespace quorrin
