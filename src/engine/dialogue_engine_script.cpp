// Running the NPC's game script around the dialogue: the script decides where
// the dialogue opens, and options can hand control back to it.

#include <array>
#include <limits>

#include "engine/dialogue_engine.h"
#include "engine/dialogue_rules.h"
#include "platform/errors.h"
#include "text/format.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

std::int32_t Checked(std::int64_t value) {
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    throw InvalidOperation("Arithmetic overflow: " + IntToStr(value) + " does not fit in 32 bits");
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::string DialogueEngine::OperandName(const ScriptStatement& statement, int k) const {
  return ScriptOperandName(game_script_library_.vocabulary(), statement, k);
}

std::int32_t DialogueEngine::OperandValue(const ScriptStatement& statement, int k) const {
  if (statement.operand_kinds.at(static_cast<std::size_t>(k)) == OperandKind::kNumber) {
    return statement.operand_values.at(static_cast<std::size_t>(k));
  }
  return StrToInt(vars_.GetOrWarn(OperandName(statement, k)));
}

void DialogueEngine::SetOperandVariable(const ScriptStatement& statement, int k, std::int64_t value) {
  vars_.SetIfPresent(OperandName(statement, k), IntToStr(value));
}

// A global variable or flag that a comparison or an assignment names gets its
// row before it is read or written.
void DialogueEngine::RegisterOperand(const ScriptStatement& statement, int k) {
  const int kind = statement.operand_kinds.at(static_cast<std::size_t>(k));
  const std::string value = IntToStr(statement.operand_values.at(static_cast<std::size_t>(k)));
  if (kind == OperandKind::kGlobalVariable) vars_.AddRowsNamedIn("gv " + value + " 0");
  if (kind == OperandKind::kGlobalFlag) vars_.AddRowsNamedIn("gf " + value + " 0");
}

void DialogueEngine::ReportUnhandled(std::string_view key, const ScriptStatement& statement,
                                     std::string_view kind, int line) {
  const std::string text = game_script_library_.StatementText(
      statement, game_script_library_.Template(statement.opcode, kind), kind);
  game_script_library_.Log(loaded.script_file_name, line,
                           Format(dialogue_library_.ProgramText(key), {text, statement.opcode}));
}

void DialogueEngine::ShowScriptLine(int line) {
  for (auto& text : game_script_library_.LineTexts(line, missing_template))
    script_execution_.Append(std::move(text));
}

void DialogueEngine::RunScriptFrom(std::int32_t line) {
  if (dialogue_running) env_.ui().ShowMessage(MessageKind::kPlain, "DIALOG STILL RUNNING!");
  const GameScript& script = game_script_library_.script();
  int visits = 0;
  while (line <= script.ValidLineCount() - 1 && !dialogue_running) {
    if (line < 0) {
      tracer_.Append("Script line " + IntToStr(line) + " does not exist; the script run ends.");
      return;
    }
    if (++visits > max_script_visits) {
      const std::string text = "The script goes round in a circle: " + IntToStr(max_script_visits) +
                               " lines were visited without the dialogue opening; the run stops at line " +
                               IntToStr(line) + ".";
      tracer_.Append(text);
      env_.ui().ShowMessage(MessageKind::kWarning, text);
      return;
    }
    tracer_.Append("Script runs on line " + IntToStr(line));
    ShowScriptLine(line);
    const ScriptLine& current = script.lines[static_cast<std::size_t>(line)];
    const bool holds = EvaluateScriptCondition(line, false);
    const ScriptStatement statement = holds ? current.action : current.else_action;
    std::int32_t target = 0;
    try {
      if (statement.opcode == kScriptActionGoto || statement.opcode == kScriptActionOpenDialogue) {
        target = OperandValue(statement, 0);
      } else if (statement.opcode != kScriptActionEndRun) {
        RunScriptAction(statement, line);
      }
    } catch (const QuorrinError& error) {
      env_.ui().ShowMessage(MessageKind::kPlain,
                            std::string("Error executing script line: \r\n") + error.what());
      ++line;
      continue;
    }
    if (statement.opcode == kScriptActionEndRun) return;
    if (statement.opcode == kScriptActionOpenDialogue) {
      dialogue_running = true;
      PresentLine(target, false);
      return;
    }
    if (statement.opcode == kScriptActionGoto) {
      line = target;  // the jumping line is not visited again
      continue;
    }
    ++line;
  }
}

bool DialogueEngine::EvaluateScriptCondition(int line, bool register_mode) {
  const ScriptStatement& c = game_script_library_.script().lines.at(static_cast<std::size_t>(line)).condition;
  const auto stored = [&](int k) { return IntToStr(c.operand_values[static_cast<std::size_t>(k)]); };
  try {
    switch (c.opcode) {
      case 0:
        return true;
      case 1:
        return character_.daytime;
      case 3:
        return vars_.GetOrWarn("Local flag " + stored(0)) == "1";
      case 4:
      case 5: {
        RegisterOperand(c, 0);
        RegisterOperand(c, 1);
        const bool reversed =
            c.operand_kinds[0] == OperandKind::kNumber && c.operand_kinds[1] != OperandKind::kNumber;
        if (reversed) {
          // A number on the left and a variable on the right: compared the
          // other way round, so "5 = Global Variable 2" means what it says.
          tracer_.Append("Reverse evaluation fields! Whelp!");
          const std::int32_t right = StrToInt(vars_.GetOrWarn(OperandName(c, 1)));
          return c.opcode == 4 ? c.operand_values[0] == right : c.operand_values[0] <= right;
        }
        const std::int32_t left = StrToInt(vars_.GetOrWarn(OperandName(c, 0)));
        return c.opcode == 4 ? left == c.operand_values[1] : left <= c.operand_values[1];
      }
      case 6:
        if (register_mode) vars_.AddRowsNamedIn("qu " + stored(1) + " 0");
        return vars_.GetOrWarn("Quest " + stored(1)) == stored(2);
      case 10:
        return character_.met_before;
      case 18:
        return character_.npc_is_follower;
      case 20:
      case 22:
      case 39:
        return false;
      case 43:
        if (register_mode) {
          vars_.AddRowsNamedIn("gf " + stored(0) + " 0");
          return false;
        }
        return vars_.GetOrWarn("Global Flag " + stored(0)) == "1";
      default:
        ReportUnhandled("SCR_UnhandledCondition", c, "condition", line);
        return false;
    }
  } catch (const QuorrinError& error) {
    env_.ui().ShowMessage(MessageKind::kPlain,
                          std::string("Error evaluating script line: \r\n") + error.what());
    return false;
  }
}

void DialogueEngine::RunScriptAction(const ScriptStatement& s, int line) {
  const auto stored = [&](int k) { return s.operand_values[static_cast<std::size_t>(k)]; };
  switch (s.opcode) {
    case 0:
    case 43:
      return;
    case 7:  // the actions that call another script
    case 54:
    case 55:
      tracer_.Append("call script: " + IntToStr(stored(0)));
      return;
    case 8:
    case 9:
    case 100:
    case 101: {
      const std::string field = std::string(s.opcode <= 9 ? "lf" : "gf") + IntToStr(stored(0)) +
                                (s.opcode == 8 || s.opcode == 100 ? " 1" : " 0");
      vars_.AddRowsNamedIn(field);
      RunActions(field, line);
      return;
    }
    case 10:
    case 11:
    case 12:
    case 13:
    case 14: {
      if (s.operand_kinds[0] == OperandKind::kGlobalVariable) RegisterOperand(s, 0);
      const std::int64_t a = OperandValue(s, 1);
      if (s.opcode == 10) {
        SetOperandVariable(s, 0, a);
        return;
      }
      const std::int64_t b = OperandValue(s, 2);
      std::int64_t result = 0;
      if (s.opcode == 11) result = a + b;
      if (s.opcode == 12) result = a - b;
      if (s.opcode == 13) result = a * b;
      if (s.opcode == 14) {
        if (b == 0) throw InvalidOperation("Division by zero");
        result = a / b;  // truncated towards zero
      }
      SetOperandVariable(s, 0, Checked(result));
      return;
    }
    case kScriptActionFlashLine:
    case kScriptActionFlashLineToo:
      PresentLine(OperandValue(s, 0), true);
      return;
    case 29:
      SetOperandVariable(s, 2, character_.reaction);
      return;
    case 32:
      SetOperandVariable(s, 1, character_.armor);
      return;
    case 33: {
      const std::int32_t* stat = StatByIndex(character_, stored(0));
      if (stat == nullptr) throw LimitError("There is no stat " + IntToStr(stored(0)) + " (0 to 7)");
      SetOperandVariable(s, 2, *stat);
      return;
    }
    case 37: {
      const std::int64_t low = std::min(stored(0), stored(1));
      const std::int64_t high = std::max(stored(0), stored(1));
      const std::int64_t span = high - low + 1;
      if (span > std::numeric_limits<int>::max()) throw LimitError("The random range is too wide");
      SetOperandVariable(s, 2, low + env_.random().Below(static_cast<int>(span)));
      return;
    }
    case 47: {
      if (stored(0) < 0 || stored(0) >= static_cast<std::int32_t>(character_.skills.size())) {
        throw LimitError("There is no skill " + IntToStr(stored(0)) + " (0 to 15)");
      }
      SetOperandVariable(s, 2, character_.skills[static_cast<std::size_t>(stored(0))]);
      return;
    }
    case 97:
      SetOperandVariable(s, 0, character_.hour);
      return;
    default:
      ReportUnhandled("SCR_UnhandledAction", s, "action", line);
      return;
  }
}

}  // namespace quorrin
