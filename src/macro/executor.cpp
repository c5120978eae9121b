#include "macro/executor.h"

#include "macro/io_statements.h"
#include "macro/variables.h"
#include "platform/errors.h"

namespace quorrin {

namespace {

// The one loop of a run. What the loop step needs of the for command is
// taken when the loop starts.
struct LoopState {
  std::int32_t loop_command = 0;
  std::int64_t passes_done = 0;
  std::int64_t pass_limit = 0;
  bool active = false;
  std::int32_t loop_start = 0;
  std::int32_t loop_end = 0;
  std::string variable;
};

const ScriptValue& OperandAt(std::int32_t slot, const MacroState& state) {
  return state.operands.at(static_cast<std::size_t>(slot)).value;
}

// The value of the variable a word names, or else the operand's own value.
ScriptValue WordValue(const ScriptValue& operand, const MacroState& state) {
  std::string word = operand.ToText();
  return VariableExists(word, state) ? GetVariableOrWarn(word, state) : operand;
}

ScriptValue Combine(const ScriptValue& a, std::int32_t op, const ScriptValue& b) {
  switch (op) {
    case kOpSubtract:
      return Subtract(a, b);
    case kOpMultiply:
      return Multiply(a, b);
    case kOpDivide:
      return Divide(a, b);
    default:
      return Add(a, b);
  }
}

// ORDER: the comparison codes of kCond*. "leq" holds for greater or equal
// and "lseq" for greater: scripts are written against these meanings.
bool ConditionHolds(const MacroCommand& statement, int j, const MacroState& state) {
  ScriptValue left = GetVariableOrWarn(OperandAt(statement.cond_left_slot(j), state).ToText(), state);
  const ScriptValue& right = OperandAt(statement.cond_right_slot(j), state);
  const std::string right_word = right.ToText();
  const bool null = right_word == "NULL";
  switch (statement.cond_comparison(j)) {
    case kCondEqual: {
      // Only = looks the right word up as a variable.
      std::string word = null ? std::string() : right_word;
      ScriptValue other = VariableExists(word, state) ? GetVariableOrWarn(word, state)
                          : null                      ? ScriptValue::Text("")
                                                      : right;
      return Compare(left, other) == 0;
    }
    case kCondNot:
      return Compare(left, ScriptValue::Text(null ? std::string() : right_word)) != 0;
    case kCondGreater:
    case kCondLseqMeansGreater:
      return Compare(left, right) > 0;
    case kCondLess:
      return Compare(left, right) < 0;
    case kCondLeqMeansGreaterOrEqual:
      return Compare(left, right) >= 0;
    default:
      return false;  // an operator the reader did not know
  }
}

// if (...): the index of the command to go on with.
std::int32_t RunIf(const MacroCommand& statement, const MacroState& state) {
  int holding = 0;
  for (int j = 0; j < statement.cond_count(); ++j) {
    if (ConditionHolds(statement, j, state)) ++holding;
  }
  return holding == statement.cond_count() ? statement.then_target() : statement.else_target();
}

// for (var = start to end): sets the variable and starts the one loop. The
// body runs once at least, and end - start times when end is greater.
LoopState RunFor(const MacroCommand& statement, std::int32_t index, MacroState& state) {
  LoopState loop;
  loop.variable = OperandAt(statement.arg_slot(0), state).ToText();
  ScriptValue start = WordValue(OperandAt(statement.arg_slot(1), state), state);
  SetVariable(loop.variable, start, state);
  std::int32_t end = WordValue(OperandAt(statement.arg_slot(2), state), state).ToInteger();
  loop.loop_command = index;
  loop.pass_limit = static_cast<std::int64_t>(end) - 1 - start.ToInteger();
  loop.active = true;
  loop.loop_start = statement.loop_start();
  loop.loop_end = statement.loop_end();
  return loop;
}

void Assign(const MacroCommand& statement, MacroState& state) {
  const std::string target = OperandAt(statement.arg_slot(0), state).ToText();
  ScriptValue running;
  try {
    const int argc = statement.arg_count();
    if (argc < 2) throw InvalidOperation("Nothing is assigned to " + target);
    std::vector<ScriptValue> values(static_cast<std::size_t>(argc));
    for (int k = 1; k < argc; ++k) {
      values[static_cast<std::size_t>(k)] = WordValue(OperandAt(statement.arg_slot(k), state), state);
    }
    const ScriptValue& first = OperandAt(statement.arg_slot(1), state);
    const std::string first_word = first.ToText();
    const bool first_is_variable = VariableExists(first_word, state);
    const bool text_mode = first_is_variable
                               ? VariableTypeCode(ResolveVariableName(first_word, state), state) == kTypeChar
                               : first.kind() == ScriptValue::Kind::kText;
    if (text_mode) {
      running = ScriptValue::Text("");
      for (int k = 1; k < argc; ++k) {
        running = Combine(running, statement.operator_before(k), values[static_cast<std::size_t>(k)]);
      }
    } else {
      running = values[1];
      if (statement.operator_before(1) != 0)
        running = Combine(ScriptValue::Integer(0), statement.operator_before(1), running);
      for (int k = 2; k < argc; ++k) {
        const ScriptValue& value = values[static_cast<std::size_t>(k)];
        running =
            statement.operator_before(k) != 0 ? Combine(running, statement.operator_before(k), value) : value;
      }
    }
    if (!first_is_variable) state.Diagnostic("Assign " + values[1].ToText());
    SetVariable(target, running, state);
  } catch (const std::exception& error) {
    EndWithScriptError(state.ui(), "Exception : \"" + std::string(error.what()) + "\"");
  }
}

}  // namespace

void RunMacroCommands(MacroState& state, MacroHost& host) {
  MacroRun run(state, host);
  LoopState loop;
  std::int32_t counter = 0;
  while (counter <= state.command_count - 1) {
    // A copy: RegisterScript may read a new script into the state being run.
    const MacroCommand statement = state.commands.at(static_cast<std::size_t>(counter));
    const std::int32_t kind = statement.kind();
    if (kind == kStmtIf) {
      counter = RunIf(statement, state) - 1;
    } else if (kind == kStmtFor) {
      loop = RunFor(statement, counter, state);
    } else if (kind == kStmtAssignment) {
      Assign(statement, state);
    } else if (kind >= kStmtHostFirst && kind <= kStmtHostLast) {
      host.CallHostFunction(statement, state);
    } else {
      RunOutputStatement(statement, run);
    }

    if (loop.active && loop.passes_done < loop.pass_limit && counter == loop.loop_end - 1) {
      IncrementVariable(loop.variable, state);
      ++loop.passes_done;
      counter = loop.loop_start;
      if (loop.passes_done == loop.pass_limit) loop.active = false;
      continue;
    }
    ++counter;
  }
}

}  // namespace quorrin
