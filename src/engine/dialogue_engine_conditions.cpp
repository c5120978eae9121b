// Option conditions: whether a player option is offered.

#include <string>
#include <vector>

#include "engine/dialogue_engine.h"
#include "engine/dialogue_rules.h"
#include "platform/errors.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

// "Repair above 2: passes", "Bow at most 5: fails": the comparison as the
// item makes it, strictly above without a minus, up to and including with one.
std::string SkillNote(std::size_t skill, const ModeValue& v, bool holds) {
  return std::string(kSkillNames.at(skill)) + (v.less_than ? " at most " : " above ") + IntToStr(v.value) +
         (holds ? ": passes" : ": fails");
}

}  // namespace

std::string DialogueEngine::SkillNoteOf(RecordIndex index) const {
  const auto found = skill_notes_.find(index);
  return found == skill_notes_.end() ? std::string() : found->second;
}

void DialogueEngine::KeepSkillNotes(RecordIndex index) {
  std::string joined;
  for (const std::string& note : evaluation_notes_) joined += (joined.empty() ? "" : "; ") + note;
  if (joined.empty()) {
    skill_notes_.erase(index);
  } else {
    skill_notes_[index] = std::move(joined);
  }
  evaluation_notes_.clear();
}

bool DialogueEngine::OptionPasses(RecordIndex index) {
  evaluation_notes_.clear();
  const DialogueRecord& r = dialogue_library_.record(index);
  int required = 0;
  int met = 0;
  try {
    if (!r.gender_restriction().empty()) ++required;
    if (!r.minimum_iq.empty() && !Contains(r.minimum_iq, ",")) {
      ModeValue iq = ReadModeValue(r.minimum_iq);
      ++required;
      const std::int32_t intelligence = character_.stat_intelligence;
      if (iq.less_than ? intelligence <= iq.value : intelligence >= iq.value) ++met;
    }
    if (!r.conditions().empty()) {
      int items = 0;
      const std::vector<std::string> normalised = ConditionItems(r.conditions(), &items);
      for (std::size_t k = 0; k < normalised.size(); ++k) {
        const std::string& x = normalised[k];
        if (x.empty()) throw InvalidOperation("Empty condition");
        if (extended_trace) {
          tracer_.Append("Param " + IntToStr(static_cast<std::int64_t>(k + 1)) + "/" + IntToStr(items) +
                         ": \"" + x + "\"");
        }
        bool counted = false;
        bool holds = EvaluateConditionItem(x, counted);
        if (counted) {
          ++required;
          if (holds) ++met;
        }
      }
    }
    if (!r.gender_restriction().empty() && StrToInt(r.gender_restriction()) == character_.gender) ++met;
  } catch (const std::exception&) {
    // The tests made before the error keep their notes.
    KeepSkillNotes(index);
    tracer_.Append("ERROR Evaluating " + IntToStr(r.number) + ": " + r.text);
    return false;
  }
  KeepSkillNotes(index);
  const bool result = met == required;
  if (extended_trace && !r.conditions().empty()) {
    tracer_.Append("(Line " + IntToStr(index) + ") Condition: " + r.conditions() +
                   (result ? " == TRUE [" : " == FALSE [") + IntToStr(met) + "/" + IntToStr(required) + "]");
  }
  return result;
}

bool DialogueEngine::EvaluateConditionItem(const std::string& x, bool& counted) {
  const std::string code = ExtractWord(1, x, kBlank);
  const std::string word2 = ExtractWord(2, x, kBlank);
  const std::string word3 = ExtractWord(3, x, kBlank);
  const TestCharacter& c = character_;
  counted = true;
  // Codes that compare a number of the character with a mode value.
  if (code == "ra") {
    ModeValue v = ReadModeValue(word2);
    return v.less_than ? c.race + 1 != v.value : c.race + 1 == v.value;
  }
  if (code == "sk") {
    if (!skill_tests_as_notes) env_.ui().ShowMessage(MessageKind::kPlain, "SKILL!");
    const std::int32_t skill = StrToInt(word2);
    if (skill < 0 || skill >= static_cast<std::int32_t>(c.skills.size())) {
      throw LimitError("There is no skill " + word2);
    }
    ModeValue v = ReadModeValue(word3);
    const auto index = static_cast<std::size_t>(skill);
    const std::int32_t level = c.skills[index];
    const bool holds = v.less_than ? level <= v.value : level > v.value;
    if (skill_tests_as_notes) evaluation_notes_.push_back(SkillNote(index, v, holds));
    return holds;
  }
  if (code == "re") {
    ModeValue v = ReadModeValue(word2);
    return v.less_than ? c.reaction < v.value : c.reaction >= v.value;
  }
  if (code == "$$") {
    ModeValue v = ReadModeValue(word2);
    return v.less_than ? c.money < v.value : c.money >= v.value;
  }
  if (code == "ma") {
    ModeValue v = ReadModeValue(word2);
    return v.less_than ? c.magical_aptitude <= v.value : c.magical_aptitude >= v.value;
  }
  if (code == "ta") {
    ModeValue v = ReadModeValue(word2);
    return v.less_than ? c.tech_aptitude <= v.value : c.tech_aptitude >= v.value;
  }
  if (code == "ch") {
    ModeValue v = ReadModeValue(word2);
    return v.less_than ? c.stat_charisma <= v.value : c.stat_charisma >= v.value;
  }
  // Codes that compare plain numbers, the minus sign part of the number.
  if (code == "me") return StrToInt(word2) == (c.met_before ? 1 : 0);
  if (code == "ru") {
    const std::int32_t n = StrToInt(word2);
    if (n == 0) return false;
    const std::string value = vars_.GetOrWarn("Rumor " + word2);
    return n > 0 ? value == "1" : value == "0";
  }
  if (code == "ps") {
    ModeValue v = ReadModeValue(word2);
    const std::int32_t persuasion = c.skills[kPersuasionSkill];
    return v.less_than ? persuasion < v.value : persuasion >= v.value;
  }
  if (code == "qu" || code == "qa" || code == "qb") {
    const std::int32_t state = StrToInt(vars_.GetOrWarn("Quest " + word2));
    const std::int32_t wanted = StrToInt(word3);
    return code == "qu" ? state == wanted : code == "qa" ? state > wanted : state < wanted;
  }
  if (code == "gf") return StrToInt(vars_.GetOrWarn("Global Flag " + word2)) == StrToInt(word3);
  if (code == "gv") return StrToInt(vars_.GetOrWarn("Global Variable " + word2)) == StrToInt(word3);
  if (code == "lf" || code == "lc") {
    const std::string family = code == "lf" ? "Local flag " : "Counter ";
    const std::int32_t wanted = word3.empty() ? 0 : StrToInt(word3);
    return StrToInt(vars_.GetOrWarn(family + word2)) == wanted;
  }
  counted = false;  // pa, rp and unknown codes are neither required nor met
  return false;
}

}  // namespace quorrin
