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

// Callers work in 64 bits, so the sum, difference or product of two 32-bit operands is exact when
// it gets here. 2147483647 + 1 arrives as 2147483648 and throws, which happens before any row is
// written.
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

// A literal is returned as stored. Any other kind goes through its row, so the value is the one
// the row holds at this moment, parsed from text.
std::int32_t DialogueEngine::OperandValue(const ScriptStatement& statement, int k) {
  if (statement.operand_kinds.at(static_cast<std::size_t>(k)) == OperandKind::kNumber) {
    return statement.operand_values.at(static_cast<std::size_t>(k));
  }
  // A missing row reads as empty text, which is no number.
  return StrToInt(ReadRow(OperandName(statement, k)).value_or(""));
}

void DialogueEngine::SetOperandVariable(const ScriptStatement& statement, int k, std::int64_t value) {
  vars_.SetIfPresent(OperandName(statement, k), IntToStr(value));
}

// A global variable or flag that a comparison or an assignment names gets its
// row before it is read or written.
void DialogueEngine::AddOperandRow(const ScriptStatement& statement, int k) {
  const int kind = statement.operand_kinds.at(static_cast<std::size_t>(k));
  const std::int32_t value = statement.operand_values.at(static_cast<std::size_t>(k));
  if (kind == OperandKind::kGlobalVariable) vars_.AddRow(RowName(VariableFamily::kGlobalVariable, value));
  if (kind == OperandKind::kGlobalFlag) vars_.AddRow(RowName(VariableFamily::kGlobalFlag, value));
}

// The word in `kind` picks the template as well as the wording, so it has to fit the statement:
// "condition" or "action". The entry goes to the script's log under the loaded script's file name.
void DialogueEngine::ReportUnhandled(std::string_view key, const ScriptStatement& statement,
                                     std::string_view kind, int line) {
  const std::string text = game_script_library_.StatementText(
      statement, game_script_library_.Template(statement.opcode, kind), kind);
  game_script_library_.Log(loaded_.script_file_name, line,
                           Format(dialogue_library_.ProgramText(key), {text, statement.opcode}));
}

void DialogueEngine::ShowScriptLine(int line) {
  for (auto& text : game_script_library_.LineTexts(line, missing_template_))
    script_execution_.Append(std::move(text));
}

// Visits lines until one opens the dialogue, one ends the run, or the line number passes the last
// valid line. If the dialogue is still running, the box is shown and the loop condition then fails
// at once. That is why ChooseOption and BeginTest clear dialogue_running_ before they call this.
void DialogueEngine::RunScriptFrom(std::int32_t line) {
  if (dialogue_running_) ShowBox(WalkBox::kStillRunning, MessageKind::kPlain, "DIALOG STILL RUNNING!");
  const GameScript& script = game_script_library_.script();
  int visits = 0;
  while (line <= script.ValidLineCount() - 1 && !dialogue_running_) {
    // A goto can compute a negative target, which the loop condition lets through. It must be
    // stopped before the cast to std::size_t below, where -1 would become a huge index.
    if (line < 0) {
      tracer_.Append("Script line " + IntToStr(line) + " does not exist; the script run ends.");
      return;
    }
    // The count is local to one call and covers repeated and new lines alike. With a limit of 3,
    // the fourth visit stops the run before its line is evaluated. An option that jumps back into
    // the script starts again from zero.
    if (++visits > max_script_visits_) {
      const std::string text = "The script goes round in a circle: " + IntToStr(max_script_visits_) +
                               " lines were visited without the dialogue opening; the run stops at line " +
                               IntToStr(line) + ".";
      tracer_.Append(text);
      ShowBox(WalkBox::kCircle, MessageKind::kWarning, text);
      return;
    }
    tracer_.Append("Script runs on line " + IntToStr(line));
    ShowScriptLine(line);
    const ScriptLine& current = script.lines[static_cast<std::size_t>(line)];
    // A condition that is unknown or fails with an error also comes back as false, so the else
    // action runs for it.
    const bool holds = EvaluateScriptCondition(line, false);
    const ScriptStatement statement = holds ? current.action : current.else_action;
    const ScriptActionRule* rule = FindScriptAction(statement.opcode);
    // An unknown opcode is treated as kNothing so that it still reaches RunScriptAction, which
    // reports it; the run then moves on to the next line.
    const ScriptActionKind kind = rule != nullptr ? rule->kind : ScriptActionKind::kNothing;
    std::int32_t target = 0;
    try {
      // Only the target is worked out inside the try, so a bad operand costs this one line. The
      // jump and the presentation come after it, and errors from PresentLine therefore leave the
      // run instead of being shown as script errors.
      if (kind == ScriptActionKind::kGoto || kind == ScriptActionKind::kOpenDialogue) {
        target = OperandValue(statement, 0);
      } else if (kind != ScriptActionKind::kEndRun) {
        RunScriptAction(statement, line);
      }
    } catch (const QuorrinError& error) {
      ShowBox(WalkBox::kScriptError, MessageKind::kPlain,
              std::string("Error executing script line: \r\n") + error.what());
      ++line;
      continue;
    }
    if (kind == ScriptActionKind::kEndRun) return;
    if (kind == ScriptActionKind::kOpenDialogue) {
      // Set before the presentation, because PresentedLineIndex answers -1 while it is false and
      // PresentLine notifies its listeners before it returns.
      dialogue_running_ = true;
      PresentLine(target, false);
      return;
    }
    // A target past the last valid line ends the run through the loop condition; a negative one is
    // caught at the top of the loop.
    if (kind == ScriptActionKind::kGoto) {
      line = target;  // the jumping line is not visited again
      continue;
    }
    ++line;
  }
}

// Serves two passes. With adding_rows set, it makes the rows of the global flags and quests that
// the condition names; without it, those rows are just read. An error is shown in a box and counts
// as false, so it does not reach the caller.
bool DialogueEngine::EvaluateScriptCondition(int line, bool adding_rows) {
  const ScriptStatement& c = game_script_library_.script().lines.at(static_cast<std::size_t>(line)).condition;
  const auto stored = [&](int k) { return IntToStr(c.operand_values[static_cast<std::size_t>(k)]); };
  const ScriptConditionRule* rule = FindScriptCondition(c.opcode);
  try {
    if (rule == nullptr) {
      ReportUnhandled("SCR_UnhandledCondition", c, "condition", line);
      return false;
    }
    switch (rule->kind) {
      case ScriptConditionKind::kAlways:
        return true;
      case ScriptConditionKind::kNever:
        return false;
      case ScriptConditionKind::kMemberSet:
        return MemberValue(character_, rule->member) == 1;
      case ScriptConditionKind::kRowIsOne: {
        const std::string row = RowName(rule->family, stored(0));
        // The pass that adds rows makes the global flag's row and tests nothing.
        if (adding_rows && rule->family == VariableFamily::kGlobalFlag) {
          vars_.AddRow(row);
          return false;
        }
        // The comparison is on text: only a row holding exactly "1" counts as set, and a missing
        // row reads as empty and so as not set.
        return ReadRow(row).value_or("") == "1";
      }
      // Operand 1 names the quest's row and operand 2 is the wanted state, compared as text. A row
      // holding "2" matches a stored 2, while a missing row reads as empty and matches no number.
      case ScriptConditionKind::kQuestState: {
        const std::string row = RowName(rule->family, stored(1));
        if (adding_rows) vars_.AddRow(row);
        return ReadRow(row).value_or("") == stored(2);
      }
      case ScriptConditionKind::kCompare: {
        AddOperandRow(c, 0);
        AddOperandRow(c, 1);
        if (IsReversedComparison(c)) {
          // A number on the left and a variable on the right: compared the
          // other way round, so "5 = Global Variable 2" means what it says.
          tracer_.Append("Reverse evaluation fields! Whelp!");
          const std::int32_t right = StrToInt(ReadRow(OperandName(c, 1)).value_or(""));
          // The literal stays the left argument: a literal 5 and a row holding 7 are compared as 5
          // against 7, which matters wherever the order of the two sides does.
          return Compare(rule->comparison, c.operand_values[0], right);
        }
        const std::int32_t left = StrToInt(ReadRow(OperandName(c, 0)).value_or(""));
        return Compare(rule->comparison, left, c.operand_values[1]);
      }
    }
    return false;
  } catch (const QuorrinError& error) {
    ShowBox(WalkBox::kScriptError, MessageKind::kPlain,
            std::string("Error evaluating script line: \r\n") + error.what());
    return false;
  }
}

// Carries out the actions that do not steer the run; the steering kinds return at once because
// RunScriptFrom handles them itself. Errors are thrown to the caller. `rule->writes` is the
// position of the operand whose row receives the result.
void DialogueEngine::RunScriptAction(const ScriptStatement& s, int line) {
  const auto stored = [&](int k) { return s.operand_values[static_cast<std::size_t>(k)]; };
  const ScriptActionRule* rule = FindScriptAction(s.opcode);
  if (rule == nullptr) {
    ReportUnhandled("SCR_UnhandledAction", s, "action", line);
    return;
  }
  switch (rule->kind) {
    case ScriptActionKind::kNothing:
    case ScriptActionKind::kEndRun:
    case ScriptActionKind::kGoto:
    case ScriptActionKind::kOpenDialogue:
      return;
    case ScriptActionKind::kCallScript:
      tracer_.Append("call script: " + IntToStr(stored(0)));
      return;
    case ScriptActionKind::kSetFlag: {
      // Carried out as the dialogue's own action on the flag would be.
      const std::string field = SetRowItem(rule->family, stored(0), rule->flag_value, false);
      // The rows named in the action text must be there before RunActions works on them.
      vars_.AddRowsNamedIn(field);
      RunActions(field, line);
      return;
    }
    case ScriptActionKind::kAssign:
    case ScriptActionKind::kAdd:
    case ScriptActionKind::kSubtract:
    case ScriptActionKind::kMultiply:
    case ScriptActionKind::kDivide: {
      // AddOperandRow would make a row for a global flag too; the test limits this to global
      // variables.
      if (s.operand_kinds[0] == OperandKind::kGlobalVariable) AddOperandRow(s, 0);
      // Operand 1 is the source for all five kinds. Operand 2 is read only after an assignment has
      // returned, so an assignment does not need one.
      const std::int64_t a = OperandValue(s, 1);
      if (rule->kind == ScriptActionKind::kAssign) {
        SetOperandVariable(s, rule->writes, a);
        return;
      }
      const std::int64_t b = OperandValue(s, 2);
      std::int64_t result = 0;
      if (rule->kind == ScriptActionKind::kAdd) result = a + b;
      if (rule->kind == ScriptActionKind::kSubtract) result = a - b;
      if (rule->kind == ScriptActionKind::kMultiply) result = a * b;
      if (rule->kind == ScriptActionKind::kDivide) {
        // Tested first because integer division by zero is undefined in C++. For the rest, -7 / 2
        // gives -3, and -2147483648 / -1 gives 2147483648, which Checked then refuses.
        if (b == 0) throw InvalidOperation("Division by zero");
        result = a / b;  // truncated towards zero
      }
      SetOperandVariable(s, rule->writes, Checked(result));
      return;
    }
    // The true asks for the line without its options. dialogue_running_ is left alone, so the
    // script run continues with the next line.
    case ScriptActionKind::kFlashLine:
      PresentLine(OperandValue(s, 0), true);
      return;
    case ScriptActionKind::kCopyMember:
      SetOperandVariable(s, rule->writes, MemberValue(character_, rule->reads));
      return;
    case ScriptActionKind::kCopyStat: {
      const std::int32_t* stat = StatByIndex(character_, stored(0));
      if (stat == nullptr) throw LimitError("There is no stat " + IntToStr(stored(0)) + " (0 to 7)");
      SetOperandVariable(s, rule->writes, *stat);
      return;
    }
    case ScriptActionKind::kRandom: {
      // The bounds may be stored in either order, and both belong to the range: 5 and 3 give low
      // 3, high 5 and a span of 3. In 64 bits the widest pair spans 4294967296 without overflow,
      // and the check refuses it because Below takes an int.
      const std::int64_t low = std::min(stored(0), stored(1));
      const std::int64_t high = std::max(stored(0), stored(1));
      const std::int64_t span = high - low + 1;
      if (span > std::numeric_limits<int>::max()) throw LimitError("The random range is too wide");
      SetOperandVariable(s, rule->writes, low + env_.random().Below(static_cast<int>(span)));
      return;
    }
    case ScriptActionKind::kCopySkill: {
      if (stored(0) < 0 || stored(0) >= static_cast<std::int32_t>(kSkillNames.size())) {
        throw LimitError("There is no skill " + IntToStr(stored(0)) + " (0 to 15)");
      }
      SetOperandVariable(s, rule->writes, MemberValue(character_, SkillMember(stored(0))));
      return;
    }
  }
}

}  // namespace quorrin
