/*
 * Collects what a dialogue and its script depend on and what they change. InputsOf walks the
 * records first and the script second, both filling one DialogueInputs through NoteSet and the
 * requirement list. Only when both are in does it choose the subjects to vary, since a row that
 * any action sets is left out of them. All of it is read from the stored data and the rule tables;
 * no action is carried out.
 */
#include "analysis/explore_inputs.h"

#include <optional>

#include "engine/dialogue_rules.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

bool IsVariableOperand(const ScriptStatement& statement, int k) {
  const auto kind = statement.operand_kinds[static_cast<std::size_t>(k)];
  return kind != OperandKind::kNumber;
}

// A row an action sets, with the value when the action names it.
void NoteSet(DialogueInputs& inputs, const std::string& name, std::optional<std::int64_t> value) {
  // A row set without a known value gets no entry in values_assigned, so being set and having
  // listed values are separate questions.
  inputs.variables_set.insert(name);
  if (value) inputs.values_assigned[name].insert(*value);
}

void AddScriptInputs(const GameScript& script, const OpcodeVocabulary& vocabulary, DialogueInputs& inputs) {
  for (int line = 0; line < script.ValidLineCount(); ++line) {
    const ScriptLine& l = script.lines[static_cast<std::size_t>(line)];
    for (Requirement& r : ScriptConditionRequirements(l.condition, vocabulary, "script line " + IntToStr(line))) {
      inputs.requirements.push_back(std::move(r));
    }
    for (const ScriptStatement* s : {&l.action, &l.else_action}) {
      const auto stored = [s](int k) { return s->operand_values[static_cast<std::size_t>(k)]; };
      const ScriptActionRule* rule = FindScriptAction(s->opcode);
      if (rule == nullptr) continue;
      switch (rule->kind) {
        case ScriptActionKind::kSetFlag:
          NoteSet(inputs, RowName(rule->family, stored(0)), rule->flag_value);
          break;
        case ScriptActionKind::kCopyMember: inputs.members_read.insert(rule->reads); break;
        case ScriptActionKind::kCopyStat:
          // The operand comes from the script and picks a stat by index, so one outside the label
          // table is dropped before StatMember sees it.
          if (stored(0) >= 0 && stored(0) < static_cast<std::int32_t>(kStatLabels.size())) {
            inputs.members_read.insert(StatMember(stored(0)));
          }
          break;
        case ScriptActionKind::kCopySkill:
          if (stored(0) >= 0 && stored(0) < static_cast<std::int32_t>(kSkillNames.size())) {
            inputs.members_read.insert(SkillMember(stored(0)));
          }
          break;
        default: break;
      }
      const int written = rule->writes;
      // A negative rule->writes means the action writes no operand; a plain number in that place
      // names no row to set.
      if (written >= 0 && IsVariableOperand(*s, written)) {
        const std::string name = ScriptOperandName(vocabulary, *s, written);
        // Assigning the number 5 records 5 as a value the row can take. Assigning another
        // variable, or any other writing action, marks the row as computed, which leaves its value
        // open.
        if (rule->kind == ScriptActionKind::kAssign && !IsVariableOperand(*s, 1)) {
          NoteSet(inputs, name, stored(1));
        } else {
          NoteSet(inputs, name, std::nullopt);
          inputs.values_computed.insert(name);
        }
      }
      // Everything else a statement names may be read: arithmetic operands,
      // gotos and openings held in variables.
      for (int k = 0; k < 3; ++k) {
        // Opcode 0 is an empty statement, whose operands must not count as reads.
        if (k != written && IsVariableOperand(*s, k) && s->opcode != 0) {
          inputs.variables_read.insert(ScriptOperandName(vocabulary, *s, k));
        }
      }
    }
    const ScriptConditionRule* condition = FindScriptCondition(l.condition.opcode);
    if (condition != nullptr && condition->kind == ScriptConditionKind::kCompare) {
      for (int k = 0; k < 2; ++k) {
        if (IsVariableOperand(l.condition, k)) inputs.variables_read.insert(ScriptOperandName(vocabulary, l.condition, k));
      }
    }
  }
}

}  // namespace

DialogueInputs InputsOf(const std::vector<DialogueRecord>& records, const GameScript* script,
                        const OpcodeVocabulary& vocabulary) {
  DialogueInputs inputs;
  for (const DialogueRecord& record : records) {
    if (record.is_option()) {
      for (Requirement& r : RequirementsOf(record).requirements) inputs.requirements.push_back(std::move(r));
    }
    for (const ActionItem& item : ActionItems(record.actions)) {
      const ActionStep step = ReadActionItem(item);
      // An item without a known code or without a row sets nothing that could be noted.
      if (step.code == nullptr || step.row.empty()) continue;
      // A value that is not a number still marks the row as set, just without a literal.
      const auto value = TryStrToInt(step.value);
      NoteSet(inputs, step.row, value ? std::optional<std::int64_t>(*value) : std::nullopt);
    }
  }
  // Has to come before the loop below, which needs the script's requirements and the full set of
  // rows the script sets.
  if (script != nullptr) AddScriptInputs(*script, vocabulary, inputs);
  std::set<Subject> varied;
  for (const Requirement& r : inputs.requirements) {
    // A test with a fixed outcome gives no reason to vary its subject.
    if (r.test.never || r.test.always) continue;
    const Subject& subject = r.subject();
    if (!subject.is_member()) {
      inputs.variables_read.insert(subject.row);
      // Still noted as read above, but not varied: the dialogue itself brings this row to its
      // values. Members have no such exception.
      if (inputs.variables_set.contains(subject.row)) continue;
    } else {
      inputs.members_read.insert(subject.member);
    }
    varied.insert(subject);
  }
  // The set has removed duplicates and put the subjects in order, so equal input gives an equal
  // list.
  inputs.varied.assign(varied.begin(), varied.end());
  return inputs;
}

}  // namespace quorrin
