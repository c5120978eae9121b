#include "macro/macro_command.h"

#include "macro/macro_state.h"
#include "platform/errors.h"
#include "text/numbers.h"

namespace quorrin {

std::int32_t& command::Field(int first, int size, int index, const char* what) {
  if (index < 0 || index >= size) {
    throw LimitError("A statement may hold at most " + std::to_string(size) + " " + what);
  }
  return words[static_cast<std::size_t>(first + index)];
}

command& NewCommand(perl_rec& state) {
  if (state.commandCount >= perl_rec::kCommandSlots) {
    throw LimitError("Too many statements: a script holds at most " +
                     std::to_string(perl_rec::kCommandSlots) + " statements");
  }
  auto slot = static_cast<std::size_t>(state.commandCount);
  if (state.commands.size() <= slot) state.commands.resize(slot + 1);
  state.commands[slot] = command{};
  return state.commands[slot];
}

int AddOperand(ScriptValue value, perl_rec& state) {
  if (state.operandCount >= perl_rec::kOperandSlots) {
    throw LimitError("Too many operands: a script holds at most " + std::to_string(perl_rec::kOperandSlots) +
                     " operands");
  }
  int slot = state.operandCount;
  if (state.operands.size() <= static_cast<std::size_t>(slot))
    state.operands.resize(static_cast<std::size_t>(slot) + 1);
  state.operands[static_cast<std::size_t>(slot)] = stringdat{slot, std::move(value)};
  ++state.operandCount;
  return slot;
}

int NewOperand(std::string_view token, perl_rec& state) {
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
    value = ScriptValue::Float(static_cast<double>(static_cast<float>(StrToFloat(token))));
    state.Diagnostic(value.ToText());
  } else if ((digits == 0 && letters >= 1) || (digits >= 1 && letters >= 3)) {
    value = ScriptValue::Text(std::string(token));
  }
  if (token.find('%') != std::string_view::npos) value = ScriptValue::Text(std::string(token));

  // The command being built is the one in slot commandCount.
  command& building = state.commands.at(static_cast<std::size_t>(state.commandCount));
  std::int32_t& arg = building.args(building.argc());
  int slot = AddOperand(std::move(value), state);
  arg = slot;
  return slot;
}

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
