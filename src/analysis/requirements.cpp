#include "analysis/requirements.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "engine/dialogue_rules.h"
#include "engine/test_character.h"
#include "platform/errors.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

constexpr std::int64_t kInt32Low = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32High = std::numeric_limits<std::int32_t>::max();

Subject Member(std::string name) { return {Subject::Kind::kMember, std::move(name)}; }
Subject Variable(std::string name) { return {Subject::Kind::kVariable, std::move(name)}; }

Requirement Make(Subject subject, Relation relation, std::int64_t value, std::string item) {
  Requirement r;
  r.subject = std::move(subject);
  r.relation = relation;
  r.value = value;
  r.item = std::move(item);
  return r;
}

// "less than" and "equal or larger" of a mode value, `strict` when the
// walk's "less than" excludes the boundary.
Requirement ModeRequirement(Subject subject, const std::string& word, bool strict, std::string item) {
  const ModeValue mode = ReadModeValue(word);
  if (mode.less_than) {
    return Make(std::move(subject), Relation::kAtMost, mode.value - (strict ? 1 : 0), std::move(item));
  }
  return Make(std::move(subject), Relation::kAtLeast, mode.value, std::move(item));
}

std::optional<int> SkillIndex(const std::string& name) {
  constexpr std::string_view kSkills = "skills[";
  if (name.rfind(kSkills, 0) != 0 || name.back() != ']') return std::nullopt;
  return TryStrToInt(std::string_view(name).substr(kSkills.size(), name.size() - kSkills.size() - 1));
}

}  // namespace

std::optional<Requirement> ConditionItemRequirement(const std::string& x) {
  const std::string code = ExtractWord(1, x, kBlank);
  const std::string word2 = ExtractWord(2, x, kBlank);
  const std::string word3 = ExtractWord(3, x, kBlank);
  if (code == "ra") {
    const ModeValue mode = ReadModeValue(word2);
    return Make(Member("charrace"), mode.less_than ? Relation::kNotEqual : Relation::kEqual, mode.value - 1, x);
  }
  if (code == "sk") {
    const std::int32_t skill = StrToInt(word2);
    if (skill < 0 || skill >= static_cast<std::int32_t>(kSkillNames.size())) {
      throw LimitError("there is no skill " + word2);
    }
    const ModeValue mode = ReadModeValue(word3);
    const Subject subject = Member("skills[" + IntToStr(skill) + "]");
    if (mode.less_than) return Make(subject, Relation::kAtMost, mode.value, x);
    return Make(subject, Relation::kAtLeast, std::int64_t{mode.value} + 1, x);
  }
  if (code == "re") return ModeRequirement(Member("reaction"), word2, true, x);
  if (code == "$$") return ModeRequirement(Member("money"), word2, true, x);
  if (code == "ma") return ModeRequirement(Member("ma"), word2, false, x);
  if (code == "ta") return ModeRequirement(Member("ta"), word2, false, x);
  if (code == "ch") return ModeRequirement(Member("stat_charisma"), word2, false, x);
  if (code == "ps") {
    return ModeRequirement(Member("skills[" + IntToStr(kPersuasionSkill) + "]"), word2, true, x);
  }
  if (code == "me") return Make(Member("metbefore"), Relation::kEqual, StrToInt(word2), x);
  if (code == "ru") {
    // `ru -4` asks that rumor 4 is not known: the walk reads the row without the sign.
    const std::int32_t n = StrToInt(word2);
    Requirement r = Make(Variable("Rumor " + ReplaceAll("-", "", word2)), Relation::kEqual, n > 0 ? 1 : 0, x);
    r.never = n == 0;
    return r;
  }
  if (code == "qu" || code == "qa" || code == "qb") {
    const std::int64_t wanted = StrToInt(word3);
    const Subject subject = Variable("Quest " + word2);
    if (code == "qu") return Make(subject, Relation::kEqual, wanted, x);
    if (code == "qa") return Make(subject, Relation::kAtLeast, wanted + 1, x);
    return Make(subject, Relation::kAtMost, wanted - 1, x);
  }
  if (code == "gf") return Make(Variable("Global Flag " + word2), Relation::kEqual, StrToInt(word3), x);
  if (code == "gv") return Make(Variable("Global Variable " + word2), Relation::kEqual, StrToInt(word3), x);
  if (code == "lf" || code == "lc") {
    const std::string family = code == "lf" ? "Local flag " : "Counter ";
    return Make(Variable(family + word2), Relation::kEqual, word3.empty() ? 0 : StrToInt(word3), x);
  }
  return std::nullopt;
}

namespace {

// Whether the requirements on one subject can hold together; the value
// that makes them hold (the start value where it does).
std::optional<std::int64_t> SolveOne(const Subject& subject, const std::vector<const Requirement*>& requirements) {
  const SubjectRange range = RangeOf(subject);
  std::int64_t low = range.low;
  std::int64_t high = range.high;
  std::set<std::int64_t> equal;
  std::set<std::int64_t> excluded;
  for (const Requirement* r : requirements) {
    if (r->never) return std::nullopt;
    switch (r->relation) {
      case Relation::kEqual: equal.insert(r->value); break;
      case Relation::kNotEqual: excluded.insert(r->value); break;
      case Relation::kAtLeast: low = std::max(low, r->value); break;
      case Relation::kAtMost: high = std::min(high, r->value); break;
    }
  }
  const auto fits = [&](std::int64_t v) { return v >= low && v <= high && !excluded.contains(v); };
  if (equal.size() > 1) return std::nullopt;
  if (equal.size() == 1) {
    const std::int64_t v = *equal.begin();
    return fits(v) ? std::optional(v) : std::nullopt;
  }
  if (low > high) return std::nullopt;
  // Nearest the start value: among one more values than are excluded, on
  // either side, one fits if any does.
  const std::int64_t from = std::clamp(range.start, low, high);
  for (std::int64_t step = 0; step <= static_cast<std::int64_t>(excluded.size()); ++step) {
    if (from + step <= high && fits(from + step)) return from + step;
    if (from - step >= low && fits(from - step)) return from - step;
  }
  return std::nullopt;
}

}  // namespace

bool Holds(const Requirement& r, std::int64_t value) {
  if (r.never) return false;
  switch (r.relation) {
    case Relation::kEqual: return value == r.value;
    case Relation::kNotEqual: return value != r.value;
    case Relation::kAtLeast: return value >= r.value;
    case Relation::kAtMost: return value <= r.value;
  }
  return false;
}

Requirement Negated(const Requirement& r) {
  Requirement n = r;
  if (r.never) {
    n.never = false;
    n.relation = Relation::kAtLeast;
    n.value = std::numeric_limits<std::int64_t>::min();
    return n;
  }
  switch (r.relation) {
    case Relation::kEqual: n.relation = Relation::kNotEqual; break;
    case Relation::kNotEqual: n.relation = Relation::kEqual; break;
    case Relation::kAtLeast: n.relation = Relation::kAtMost; n.value = r.value - 1; break;
    case Relation::kAtMost: n.relation = Relation::kAtLeast; n.value = r.value + 1; break;
  }
  return n;
}

std::string SubjectWords(const Subject& subject) {
  if (subject.kind == Subject::Kind::kVariable) return subject.name;
  static const std::map<std::string, std::string, std::less<>> kWords = {
      {"charrace", "the race"},       {"gender", "the gender"},
      {"stat_intelligence", "IN"},    {"stat_charisma", "CH"},
      {"money", "money"},             {"reaction", "the NPC's reaction"},
      {"ma", "magical aptitude"},     {"ta", "technological aptitude"},
      {"metbefore", "met before"},    {"npcisfollower", "the NPC follows the player"},
      {"daytime", "daytime"}};
  if (auto found = kWords.find(subject.name); found != kWords.end()) return found->second;
  if (auto skill = SkillIndex(subject.name); skill && *skill >= 0 && *skill < static_cast<int>(kSkillNames.size())) {
    return std::string(kSkillNames[static_cast<std::size_t>(*skill)]);
  }
  return subject.name;
}

namespace {

std::string ValueWords(const Subject& subject, std::int64_t value) {
  if (subject.kind == Subject::Kind::kMember) {
    if (subject.name == "charrace" && value >= 0 && value < static_cast<std::int64_t>(kRaceNames.size())) {
      return std::string(kRaceNames[static_cast<std::size_t>(value)]);
    }
    if (subject.name == "gender" && (value == 0 || value == 1)) {
      return value == 1 ? "male" : "female";
    }
  }
  return IntToStr(value);
}

}  // namespace

std::string RequirementWords(const Requirement& r) {
  const std::string subject = SubjectWords(r.subject);
  if (r.never) return "never holds";
  switch (r.relation) {
    case Relation::kEqual: return subject + " is " + ValueWords(r.subject, r.value);
    case Relation::kNotEqual: return subject + " is not " + ValueWords(r.subject, r.value);
    case Relation::kAtLeast: return subject + " is at least " + IntToStr(r.value);
    case Relation::kAtMost: return subject + " is at most " + IntToStr(r.value);
  }
  return subject;
}

SubjectRange RangeOf(const Subject& subject) {
  // World variables are read without their minus signs: what a test can set
  // them to is never below 0.
  if (subject.kind == Subject::Kind::kVariable) return {0, kInt32High, 0};
  const TestCharacter start;
  const std::string& name = subject.name;
  if (name == "charrace") return {0, static_cast<std::int64_t>(kRaceNames.size()) - 1, start.race};
  if (name == "gender") return {0, 1, start.gender};
  if (name == "metbefore") return {0, 1, 0};
  if (name == "npcisfollower") return {0, 1, start.npc_is_follower ? 1 : 0};
  if (name == "daytime") return {0, 1, start.daytime ? 1 : 0};
  if (name == "money") return {kInt32Low, kInt32High, start.money};
  if (name == "reaction") return {kInt32Low, kInt32High, start.reaction};
  if (name == "ma") return {kInt32Low, kInt32High, start.magical_aptitude};
  if (name == "ta") return {kInt32Low, kInt32High, start.tech_aptitude};
  if (name == "stat_intelligence") return {kInt32Low, kInt32High, start.stat_intelligence};
  if (name == "stat_charisma") return {kInt32Low, kInt32High, start.stat_charisma};
  if (auto skill = SkillIndex(name); skill && *skill >= 0 && *skill < static_cast<int>(start.skills.size())) {
    return {kInt32Low, kInt32High, start.skills[static_cast<std::size_t>(*skill)]};
  }
  return {kInt32Low, kInt32High, 0};
}

OptionRequirements RequirementsOf(const DialogueRecord& option) {
  OptionRequirements result;
  std::string current;
  try {
    if (!option.gender_restriction().empty()) {
      current = "gender " + option.gender_restriction();
      result.requirements.push_back(
          Make(Member("gender"), Relation::kEqual, StrToInt(option.gender_restriction()), current));
    }
    if (!option.minimum_iq.empty() && !Contains(option.minimum_iq, ",")) {
      current = "minimum IQ " + option.minimum_iq;
      result.requirements.push_back(ModeRequirement(Member("stat_intelligence"), option.minimum_iq, false, current));
    }
    if (!option.conditions().empty()) {
      for (const std::string& item : ConditionItems(option.conditions())) {
        current = item;
        if (item.empty()) throw InvalidOperation("an empty condition item");
        if (auto r = ConditionItemRequirement(item)) result.requirements.push_back(std::move(*r));
      }
    }
  } catch (const std::exception& error) {
    result.unreadable = current.empty() ? std::string(error.what()) : "'" + current + "': " + error.what();
  }
  return result;
}

std::optional<std::int64_t> ValueNow(const Subject& subject, const TestCharacter& character,
                                     const WorldVariables& vars) {
  if (subject.kind == Subject::Kind::kMember) return CharacterMemberValue(character, subject.name);
  const std::string name = ReplaceAll("-", "", subject.name);
  for (const WorldVariable& row : vars.rows()) {
    if (row.name == name) return TryStrToInt(row.value);
  }
  return std::nullopt;
}

std::vector<Requirement> ScriptConditionRequirements(const ScriptStatement& c, const OpcodeVocabulary& vocabulary,
                                                     const std::string& where) {
  const auto stored = [&](int k) { return IntToStr(c.operand_values[static_cast<std::size_t>(k)]); };
  switch (c.opcode) {
    case 1: return {Make(Member("daytime"), Relation::kEqual, 1, where)};
    case 3: return {Make(Variable("Local flag " + stored(0)), Relation::kEqual, 1, where)};
    case 4:
    case 5: {
      const bool number_left = c.operand_kinds[0] == OperandKind::kNumber;
      const bool number_right = c.operand_kinds[1] == OperandKind::kNumber;
      if (number_left && !number_right) {
        // "5 <= Global Variable 2"
        return {Make(Variable(ScriptOperandName(vocabulary, c, 1)),
                     c.opcode == 4 ? Relation::kEqual : Relation::kAtLeast, c.operand_values[0], where)};
      }
      if (number_left) return {};
      return {Make(Variable(ScriptOperandName(vocabulary, c, 0)), c.opcode == 4 ? Relation::kEqual : Relation::kAtMost,
                   c.operand_values[1], where)};
    }
    case 6: return {Make(Variable("Quest " + stored(1)), Relation::kEqual, c.operand_values[2], where)};
    case 10: return {Make(Member("metbefore"), Relation::kEqual, 1, where)};
    case 18: return {Make(Member("npcisfollower"), Relation::kEqual, 1, where)};
    case 43: return {Make(Variable("Global Flag " + stored(0)), Relation::kEqual, 1, where)};
    default: return {};
  }
}

Solution Solve(const std::vector<Requirement>& requirements) {
  std::map<Subject, std::vector<const Requirement*>> by_subject;
  for (const Requirement& r : requirements) by_subject[r.subject].push_back(&r);
  Solution solution;
  solution.holds = true;
  for (const auto& [subject, on_it] : by_subject) {
    if (auto value = SolveOne(subject, on_it)) {
      solution.values.emplace_back(subject, *value);
      continue;
    }
    solution.holds = false;
    // The fewest that conflict: one that never holds, a pair, or all of them.
    std::vector<const Requirement*> fewest = on_it;
    for (std::size_t i = 0; i < on_it.size() && fewest.size() > 1; ++i) {
      if (!SolveOne(subject, {on_it[i]})) fewest = {on_it[i]};
    }
    for (std::size_t i = 0; i < on_it.size() && fewest.size() > 2; ++i) {
      for (std::size_t j = i + 1; j < on_it.size() && fewest.size() > 2; ++j) {
        if (!SolveOne(subject, {on_it[i], on_it[j]})) fewest = {on_it[i], on_it[j]};
      }
    }
    for (const Requirement* r : fewest) solution.conflict.push_back(*r);
  }
  if (!solution.holds) solution.values.clear();
  return solution;
}

std::vector<std::int64_t> ValuesToTry(const Subject& subject, const std::vector<Requirement>& requirements) {
  const SubjectRange range = RangeOf(subject);
  std::set<std::int64_t> values;
  const auto add = [&](std::int64_t v) {
    if (v >= range.low && v <= range.high) values.insert(v);
  };
  for (const Requirement& r : requirements) {
    if (r.subject != subject || r.never) continue;
    switch (r.relation) {
      case Relation::kEqual:
      case Relation::kNotEqual:
        add(r.value);
        // The other side: the start value, or a neighbour when that is the value.
        if (r.value != range.start) {
          add(range.start);
        } else {
          add(r.value < range.high ? r.value + 1 : r.value - 1);
        }
        break;
      case Relation::kAtLeast:
        add(r.value - 1);
        add(r.value);
        break;
      case Relation::kAtMost:
        add(r.value);
        add(r.value + 1);
        break;
    }
  }
  return {values.begin(), values.end()};
}

}  // namespace quorrin
