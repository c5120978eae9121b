// Option conditions: whether a player option is offered.

#include <array>
#include <string_view>

#include "engine/dialogue_engine.h"
#include "engine/dialogue_rules.h"
#include "platform/errors.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

// ORDER: the codes are spaced out in this order, one pass each. `ch` is not
// among them, so it needs its blank in the file ("ch 8"); "ma5" reads "ma 5".
constexpr std::array<std::string_view, 17> kNormalisedCodes = {
    "gf", "gv", "lf", "lc", "ru", "$$", "qb", "ra", "qa", "qu", "pa", "ta", "ma", "re", "me", "sk", "ps"};

// A value word with a minus anywhere asks for "less than" (each code has its
// own boundary); without, for "equal or larger".
struct ModeValue {
  bool less_than;
  std::int32_t value;
};

ModeValue ReadModeValue(const std::string& word) {
  return {Contains(word, "-"), StrToInt(ReplaceAll("-", "", word))};
}

}  // namespace

bool DialogueEngine::OptionPasses(RecordIndex index) {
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
      const int items = WordCount(r.conditions(), kComma);
      for (int k = 1; k <= std::min(items, kMaxFieldItems); ++k) {
        std::string x = ExtractWord(k, r.conditions(), kComma);
        if (!x.empty() && x.front() == ' ') x.erase(0, 1);
        if (!x.empty() && x.back() == ' ') x.pop_back();
        // An item of blanks only is empty, however many blanks it holds.
        if (x.find_first_not_of(' ') == std::string::npos) throw InvalidOperation("Empty condition");
        for (std::string_view code : kNormalisedCodes) x = ReplaceAll(code, std::string(code) + " ", x);
        if (!x.empty() && x.front() == ' ') x.erase(0, 1);
        if (Contains(x, "  ")) x = ReplaceAll("  ", " ", x);
        if (extended_trace) {
          tracer_.Append("Param " + IntToStr(k) + "/" + IntToStr(items) + ": \"" + x + "\"");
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
    tracer_.Append("ERROR Evaluating " + IntToStr(r.number) + ": " + r.text);
    return false;
  }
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
    env_.ui().ShowMessage(MessageKind::kPlain, "SKILL!");
    const std::int32_t skill = StrToInt(word2);
    if (skill < 0 || skill >= static_cast<std::int32_t>(c.skills.size())) {
      throw LimitError("There is no skill " + word2);
    }
    ModeValue v = ReadModeValue(word3);
    const std::int32_t level = c.skills[static_cast<std::size_t>(skill)];
    return v.less_than ? level <= v.value : level > v.value;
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
