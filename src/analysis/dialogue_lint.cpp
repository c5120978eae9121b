// The reachability lint of a dialogue: what the static walk (DialogueGraph)
// never reaches, options that end a dialogue with no other way on, returns
// into script lines that do not exist, and openings of lines the dialogue
// lacks.

#include <algorithm>
#include <set>

#include "analysis/dialogue_graph.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

using State = DialogueGraph::State;
using StateKind = DialogueGraph::StateKind;
using Edge = DialogueGraph::Edge;

// Looks at the first operand alone, the one Findings reads as a line number.
bool IsLiteral(const ScriptStatement& statement) { return statement.operand_kinds[0] == OperandKind::kNumber; }

// An opcode without a rule counts as kNothing, so Findings passes over it.
ScriptActionKind KindOf(const ScriptStatement& statement) {
  const ScriptActionRule* rule = FindScriptAction(statement.opcode);
  return rule != nullptr ? rule->kind : ScriptActionKind::kNothing;
}

}  // namespace

// Works in three steps: collect what is led to, judge the records in file order, then check the
// script's own openings and flashes. A finding about a record carries its index and a field: 1
// when it is about reaching or listing the record, 6 when it is about its link.
std::vector<DialogueFinding> DialogueGraph::Findings() const {
  const auto& records = source_.records;
  const int count = static_cast<int>(records.size());
  std::vector<DialogueFinding> findings;
  auto add = [&](int index, int field, std::string text) {
    findings.push_back(
        {source_.path, records[static_cast<std::size_t>(index)].source_line, std::move(text), index, field});
  };

  // Every record something leads to, whether or not that something is
  // reached or listed.
  std::set<int> led_to;
  std::vector<State> all;
  for (int line = 0; line < ScriptLineCount(); ++line) all.push_back({StateKind::kScript, line});
  for (int i = 0; i < count; ++i) all.push_back({StateKind::kNode, i});
  for (const State& state : all) {
    for (const Edge& edge : Successors(state)) {
      // led_to holds record indexes, while script states are numbered by script line; mixing the
      // two would mark unrelated records as led to.
      if (edge.to.kind != StateKind::kScript) led_to.insert(edge.to.at);
    }
  }
  for (const OptionFacts& o : options_) {
    // Zero and negative links name no NPC line: zero ends the dialogue, a negative one returns to
    // the script.
    if (o.link && *o.link > 0 && FindLine(*o.link) >= 0) led_to.insert(FindLine(*o.link));
    for (std::int32_t number : o.flashes) {
      if (FindLine(number) >= 0) led_to.insert(FindLine(number));
    }
  }

  for (int i = 0; i < count; ++i) {
    const DialogueRecord& r = records[static_cast<std::size_t>(i)];
    if (r.is_npc_line()) {
      if (Reached(i)) continue;
      // When the number resolves to a record other than i, no link by number can arrive here, so
      // this reason is tested before the two below.
      if (FindLine(r.number) != i) {
        add(i, 1,
            "NPC line " + IntToStr(r.number) +
                " is never reached: an earlier record has the same line number, and links lead there.");
      } else if (led_to.count(i) == 0) {
        add(i, 1,
            "NPC line " + IntToStr(r.number) +
                " is never reached: no option links to it and the script does not open the dialogue there.");
      } else {
        add(i, 1,
            "NPC line " + IntToStr(r.number) +
                " is never reached: what leads to it is never reached itself.");
      }
      continue;
    }
    const int owner = OwnerOf(i);
    if (owner < 0) {
      add(i, 1,
          "Player option " + IntToStr(r.number) + " stands before the first NPC line and is never listed.");
      continue;
    }
    const OptionFacts& o = options_[static_cast<std::size_t>(i)];
    if (o.link && *o.link < 0) {
      const std::int64_t line = -static_cast<std::int64_t>(*o.link);
      if (!source_.script) {
        add(i, 6,
            "Player option " + IntToStr(r.number) + " returns to script line " + IntToStr(line) +
                ", but the dialogue has no script: the dialogue just stops.");
      } else if (line >= ScriptLineCount()) {
        // Script lines count from 0: with 5 lines, link -4 is the last good one and link -5 is
        // reported.
        add(i, 6,
            "Player option " + IntToStr(r.number) + " returns to script line " + IntToStr(line) +
                ", which the script does not have (it has " + IntToStr(ScriptLineCount()) +
                " lines): the dialogue just stops.");
      }
    }
    if (o.link && *o.link == 0) {
      bool other_way = false;
      // The siblings are the options that directly follow the owner. When two options are the
      // whole list and both have link 0, each gets its own finding.
      for (int j = owner + 1; j < count && records[static_cast<std::size_t>(j)].is_option(); ++j) {
        const OptionFacts& other = options_[static_cast<std::size_t>(j)];
        // An option without a link value counts as another way on, so it holds the finding back.
        if (j != i && (!other.link || *other.link != 0)) other_way = true;
      }
      if (!other_way) {
        add(i, 6,
            "Player option " + IntToStr(r.number) + " ends the dialogue, and NPC line " +
                IntToStr(records[static_cast<std::size_t>(owner)].number) + " has no other way on.");
      }
    }
  }
  // Sorted before the script's findings are added: their line numbers count lines of another file
  // and must not be mixed in.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const DialogueFinding& a, const DialogueFinding& b) { return a.line < b.line; });

  // The script's openings and flashes of lines the dialogue lacks.
  for (int line = 0; line < ScriptLineCount(); ++line) {
    const ScriptLine& current = source_.script->lines[static_cast<std::size_t>(line)];
    for (const ScriptStatement* statement : {&current.action, &current.else_action}) {
      // Opcode 0 stands for no condition, so there is no case in which the else action runs.
      if (statement == &current.else_action && current.condition.opcode == 0) continue;
      const ScriptActionKind kind = KindOf(*statement);
      if (kind != ScriptActionKind::kOpenDialogue && kind != ScriptActionKind::kFlashLine) continue;
      // A line number held in a variable is not known without running the script, so nothing is
      // reported for it.
      if (!IsLiteral(*statement) || FindLine(statement->operand_values[0]) >= 0) continue;
      findings.push_back(
          {source_.script_path, line,
           "Script line " + IntToStr(line) +
               (kind == ScriptActionKind::kOpenDialogue ? " opens the dialogue at line " : " presents line ") +
               IntToStr(statement->operand_values[0]) + ", which the dialogue does not have.",
           -1, 1});
    }
  }
  return findings;
}

}  // namespace quorrin
