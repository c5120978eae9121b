/*
 * Turns script lines, paths through the graph and settings into English text. ShortestPathText
 * drives the first half: it walks a path's edges, asks ScriptLineWords for script steps and
 * OptionNeeds for chosen options, and numbers the results. The SettingWords overloads word a
 * single value, and SettingsWords and SolutionText call the typed one after sorting a copy with
 * ShownBefore. The functions keep no state between calls, so they may be called in any order.
 */
#include "analysis/way_text.h"

#include <algorithm>
#include <exception>

#include "engine/dialogue_rules.h"
#include "gamescripts/statement_text.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

using State = DialogueGraph::State;
using StateKind = DialogueGraph::StateKind;
using Edge = DialogueGraph::Edge;
using EdgeKind = DialogueGraph::EdgeKind;
using Branch = DialogueGraph::Branch;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string StateLineText(const DialogueRecord& record) { return IntToStr(record.number) + " " + Quoted(record.text); }

// A statement: the vocabulary's words, the rules' words, or its opcode.
std::string StatementWords(const ScriptStatement& statement, bool condition, const OpcodeVocabulary& vocabulary) {
  const std::string_view kind = condition ? "condition" : "action";
  const std::string pattern = vocabulary.Template(statement.opcode, kind);
  if (!pattern.empty()) return StatementText(vocabulary, statement, pattern, kind);
  if (auto words = ScriptStatementWords(statement, condition, vocabulary)) return *words;
  return std::string(kind) + " " + IntToStr(statement.opcode);
}

// The text starts with a space because it is appended to a finished sentence; kAlways adds
// nothing.
std::string BranchText(Branch branch) {
  switch (branch) {
    case Branch::kHolds: return " Its condition must hold.";
    case Branch::kFails: return " Its condition must fail.";
    case Branch::kAlways: break;
  }
  return "";
}

// Where a member stands in the character editor, for the order of settings.
int ShownOrder(Member member) {
  // The position here is the rank, 0 to 14, so kGender gives 1. A member missing from the table
  // falls through to the skills or to the last group.
  static constexpr Member kOrder[] = {
      Member::kRace,         Member::kGender,    Member::kStrength,      Member::kDexterity,
      Member::kConstitution, Member::kBeauty,    Member::kIntelligence,  Member::kPerception,
      Member::kWillpower,    Member::kCharisma,  Member::kArmor,         Member::kLevel,
      Member::kMagicalAptitude, Member::kTechAptitude, Member::kMoney};
  for (std::size_t i = 0; i < std::size(kOrder); ++i) {
    if (kOrder[i] == member) return static_cast<int>(i);
  }
  // The skills, then the NPC and the clock.
  if (auto skill = SkillOf(member)) return 100 + *skill;
  return 200 + static_cast<int>(member);
}

// Orders members by ShownOrder and puts them before rows. Two rows compare as equal in both
// directions, so callers need a stable sort to keep the rows in the order given.
bool ShownBefore(const std::pair<Subject, std::int64_t>& a, const std::pair<Subject, std::int64_t>& b) {
  if (a.first.is_member() != b.first.is_member()) return a.first.is_member();
  if (a.first.is_member()) return ShownOrder(a.first.member) < ShownOrder(b.first.member);
  return false;
}

}  // namespace

std::string ScriptLineWords(const GameScript& script, int line, const OpcodeVocabulary& vocabulary) {
  const ScriptLine& l = script.lines.at(static_cast<std::size_t>(line));
  std::string text = "[" + IntToStr(line) + "] ";
  // Opcode 0 marks a missing condition or else action. Without a condition the action stands alone
  // and an else action is not printed.
  if (l.condition.opcode == 0) return text + StatementWords(l.action, false, vocabulary);
  text += "IF " + StatementWords(l.condition, true, vocabulary) + " THEN " + StatementWords(l.action, false, vocabulary);
  if (l.else_action.opcode != 0) text += " ELSE " + StatementWords(l.else_action, false, vocabulary);
  return text;
}

// Collects gender, minimum IQ and condition items in that order and joins them with semicolons.
// Empty text is a result callers use: ShortestPathText then writes that anyone may choose the
// option.
std::string OptionNeeds(const DialogueRecord& option) {
  std::vector<std::string> needs;
  if (!option.gender_restriction().empty()) {
    std::string need = "gender " + option.gender_restriction();
    // A restriction that is a number is put through the rules' test for its words; other text is
    // shown as written after "gender".
    if (auto gender = TryStrToInt(option.gender_restriction())) {
      need = ConditionWords(GenderRestrictionTest(option.gender_restriction()));
    }
    needs.push_back(need);
  }
  if (!option.minimum_iq.empty()) {
    try {
      // An empty result adds nothing to the list, while an exception still lists the raw text.
      if (auto test = MinimumIqTest(option.minimum_iq)) {
        needs.push_back("minimum IQ " + option.minimum_iq + " (" + ConditionWords(*test) + ")");
      }
    } catch (const std::exception&) {
      needs.push_back("minimum IQ " + option.minimum_iq + " (no number)");
    }
  }
  if (!option.conditions().empty()) {
    std::string items;
    for (const std::string& item : ConditionItems(option.conditions())) {
      std::string words;
      // Catching per item lets the readable conditions keep their words when a neighbour cannot be
      // parsed.
      try {
        words = ConditionItemWords(item);
      } catch (const std::exception& error) {
        words = std::string("unreadable: ") + error.what();
      }
      // The inner parentheses build a std::string first; without them two char pointers would be
      // added, which does not compile.
      items += (items.empty() ? "" : ", ") + ("'" + item + "' (" + words + ")");
    }
    needs.push_back(items);
  }
  std::string text;
  for (const auto& need : needs) text += (text.empty() ? "" : "; ") + need;
  return text;
}

std::string ShortestPathText(const DialogueGraph& graph, const DialogueGraph::Path& path, std::int32_t number,
                             const OpcodeVocabulary& vocabulary) {
  const auto& records = graph.source().records;
  // A state's at is a record index for dialogue lines but a script line for script states, so this
  // lookup fits the former alone. Indexes are also not the line numbers shown, which come from
  // record.number.
  auto record = [&](int index) -> const DialogueRecord& { return records[static_cast<std::size_t>(index)]; };
  std::vector<std::string> steps;
  if (path.root.kind == StateKind::kScript) {
    steps.push_back("The test begins in the script at line 0.");
  } else {
    steps.push_back("The test begins at line " + IntToStr(record(path.root.at).number) +
                    " (no script: pick it as the start line).");
  }
  for (const Edge& edge : path.edges) {
    std::string step;
    switch (edge.kind) {
      case EdgeKind::kScriptNext:
      case EdgeKind::kScriptGoto:
      case EdgeKind::kScriptOpen:
      case EdgeKind::kScriptFlash: {
        // Script edges need graph.source().script to be set, since it is dereferenced here.
        step = "Script line " + IntToStr(edge.script_line) + ": " +
               ScriptLineWords(*graph.source().script, edge.script_line, vocabulary) + "." + BranchText(edge.branch);
        if (edge.kind == EdgeKind::kScriptNext) step += " The script goes on at line " + IntToStr(edge.to.at) + ".";
        if (edge.kind == EdgeKind::kScriptGoto) step += " The script goes to line " + IntToStr(edge.to.at) + ".";
        if (edge.kind == EdgeKind::kScriptOpen) {
          step += " The dialogue opens at line " + StateLineText(record(edge.to.at)) + ".";
        }
        if (edge.kind == EdgeKind::kScriptFlash) {
          step += " Line " + StateLineText(record(edge.to.at)) + " is shown without options; the script goes on.";
        }
        break;
      }
      case EdgeKind::kActionFlash:
        step = "The actions of line " + IntToStr(record(edge.from.at).number) + " flash line " +
               StateLineText(record(edge.to.at)) + ".";
        break;
      case EdgeKind::kHandOff:
        step = "Line " + IntToStr(record(edge.from.at).number) + " hands its presentation to line " +
               StateLineText(record(edge.to.at)) + (edge.to.kind == StateKind::kFlash ? ", without options." : ".");
        break;
      case EdgeKind::kChoose:
      case EdgeKind::kChooseFlash:
      case EdgeKind::kReturn: {
        const DialogueRecord& option = record(edge.option);
        step = "At line " + IntToStr(record(edge.from.at).number) + ", choose option " + IntToStr(option.number) +
               " " + Quoted(option.text);
        // A last edge that stays in its own state and carries the option numbered `number` ends
        // the way at the choice itself, so no destination is told. Comparing addresses works
        // because edge is a reference into path.edges; a copy would not match.
        if (option.number == number && &edge == &path.edges.back() && edge.from == edge.to) {
          step += ".";
        } else if (edge.kind == EdgeKind::kChoose) {
          step += "; it leads to line " + StateLineText(record(edge.to.at)) + ".";
        } else if (edge.kind == EdgeKind::kChooseFlash) {
          step += "; its actions flash line " + StateLineText(record(edge.to.at)) + ".";
        } else {
          step += "; it returns to script line " + IntToStr(edge.to.at) + ".";
        }
        const std::string needs = OptionNeeds(option);
        step += needs.empty() ? " Anyone may choose it." : " Needs: " + needs + ".";
        break;
      }
    }
    steps.push_back(step);
  }
  std::string text;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    text += IntToStr(static_cast<std::int64_t>(k + 1)) + ". " + steps[k] + "\n";
  }
  return text;
}

std::string SettingWords(const Subject& subject, std::int64_t value, const SubjectNames* names) {
  if (subject.is_member()) return MemberSettingWords(subject.member, value);
  const std::string row = names != nullptr ? names->RowWithName(subject.row) : subject.row;
  return row + " = " + IntToStr(value);
}

std::string SettingWords(const std::string& key_or_row, const std::string& value, bool member,
                         const SubjectNames* names) {
  // The number matters for members alone: a known key with "abc" as its value, or an unknown key
  // with "5", is shown as written. Row values are printed as text, so they need not be numbers.
  const auto number = TryStrToInt(value);
  if (member) {
    const auto of = MemberOfKey(key_or_row);
    if (of && number) return MemberSettingWords(*of, *number);
    return key_or_row + " " + value;
  }
  const std::string row = names != nullptr ? names->RowWithName(key_or_row) : key_or_row;
  return row + " = " + value;
}

std::string SettingsWords(const std::vector<std::pair<Subject, std::int64_t>>& values, const SubjectNames* names) {
  std::vector<std::pair<Subject, std::int64_t>> shown = values;
  // Stable, because ShownBefore leaves rows unordered: a row, kIntelligence and kRace come out as
  // kRace, kIntelligence, row.
  std::stable_sort(shown.begin(), shown.end(), ShownBefore);
  std::string text;
  for (const auto& [subject, value] : shown) text += (text.empty() ? "" : ", ") + SettingWords(subject, value, names);
  return text;
}

// Works like SettingsWords but gives each value its own indented line, and an empty solution gives
// empty text.
std::string SolutionText(const Solution& solution, const std::set<std::string>& set_by_dialogue,
                         const SubjectNames* names) {
  std::vector<std::pair<Subject, std::int64_t>> shown = solution.values;
  std::stable_sort(shown.begin(), shown.end(), ShownBefore);
  std::string text;
  for (const auto& [subject, value] : shown) {
    text += "  " + SettingWords(subject, value, names);
    // The set holds row names, so members are left out of the lookup.
    if (!subject.is_member() && set_by_dialogue.contains(subject.row)) {
      text += " (the dialogue or its script sets it too: the way may need its own actions for it)";
    }
    text += "\n";
  }
  return text;
}

}  // namespace quorrin
