#include "analysis/item_meaning.h"

#include <exception>

#include "analysis/requirements.h"
#include "engine/dialogue_rules.h"
#include "platform/errors.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

constexpr std::string_view kUnreadable = "unreadable: ";

std::string MemberWords(const char* member) { return SubjectWords({Subject::Kind::kMember, member}); }

// "at least 50" or "below 50": how a code's mode value compares, the
// boundary as the item writes it. `less_than_includes` when the code's
// "less than" includes the boundary (ma, ta and ch do, re, $$ and ps
// do not).
std::string ModeWords(const std::string& word, bool less_than_includes) {
  const ModeValue mode = ReadModeValue(word);
  if (mode.less_than) return (less_than_includes ? "at most " : "below ") + IntToStr(mode.value);
  return "at least " + IntToStr(mode.value);
}

std::string RaceWords(std::int32_t race_number) {
  if (race_number >= 1 && race_number <= static_cast<std::int32_t>(kRaceNames.size())) {
    return std::string(kRaceNames[static_cast<std::size_t>(race_number - 1)]);
  }
  return "race number " + IntToStr(race_number) + " (there is none)";
}

// A normalised condition item (ConditionItems) in words; throws what the
// walk throws for an item it cannot read.
std::string ConditionMeaning(const std::string& x) {
  if (x.empty()) throw InvalidOperation("an empty item");
  const std::string code = ExtractWord(1, x, kBlank);
  const std::string word2 = ExtractWord(2, x, kBlank);
  const std::string word3 = ExtractWord(3, x, kBlank);
  if (code == "ra") {
    const ModeValue mode = ReadModeValue(word2);
    return MemberWords("charrace") + (mode.less_than ? " is not " : " is ") + RaceWords(mode.value);
  }
  if (code == "sk") {
    const std::int32_t skill = StrToInt(word2);
    if (skill < 0 || skill >= static_cast<std::int32_t>(kSkillNames.size())) {
      throw LimitError("there is no skill " + word2);
    }
    const ModeValue mode = ReadModeValue(word3);
    return std::string(kSkillNames[static_cast<std::size_t>(skill)]) +
           (mode.less_than ? " at most " : " above ") + IntToStr(mode.value);
  }
  if (code == "re") return MemberWords("reaction") + " " + ModeWords(word2, false);
  if (code == "$$") return MemberWords("money") + " " + ModeWords(word2, false);
  if (code == "ma") return MemberWords("ma") + " " + ModeWords(word2, true);
  if (code == "ta") return MemberWords("ta") + " " + ModeWords(word2, true);
  if (code == "ch") return MemberWords("stat_charisma") + " " + ModeWords(word2, true);
  if (code == "ps") {
    return std::string(kSkillNames[kPersuasionSkill]) + " " + ModeWords(word2, false);
  }
  if (code == "me") {
    const std::int32_t v = StrToInt(word2);
    if (v == 1) return "the NPC has met the player before";
    if (v == 0) return "the NPC has not met the player before";
    return MemberWords("metbefore") + " equals " + IntToStr(v) + ", which it never does";
  }
  if (code == "ru") {
    const std::int32_t n = StrToInt(word2);
    if (n == 0) return "never holds (there is no rumor 0)";
    return "Rumor " + ReplaceAll("-", "", word2) + (n > 0 ? " is known" : " is not known");
  }
  if (code == "qu" || code == "qa" || code == "qb") {
    const std::string relation = code == "qu" ? " equals " : code == "qa" ? " above " : " below ";
    return "Quest " + word2 + relation + IntToStr(StrToInt(word3));
  }
  if (code == "gf") return "Global Flag " + word2 + " equals " + IntToStr(StrToInt(word3));
  if (code == "gv") return "Global Variable " + word2 + " equals " + IntToStr(StrToInt(word3));
  if (code == "lf" || code == "lc") {
    const std::string family = code == "lf" ? "Local flag " : "Counter ";
    return family + word2 + " equals " + (word3.empty() ? "0" : IntToStr(StrToInt(word3)));
  }
  if (code == "pa") return "Party Member " + ReplaceAll("-", "", word2) + " is not checked";
  if (code == "rp") return "Reputation " + word2 + " is not checked";
  return "'" + code + "' is not a condition code: not checked";
}

std::string ActionMeaning(const ActionItem& item) {
  const std::string& code = item.code;
  if (code.empty()) return "nothing (an empty item)";
  if (code == "ru") {
    return "Rumor " + ReplaceAll("-", "", item.first) +
           (Contains(item.first, "-") ? " becomes unknown" : " becomes known");
  }
  if (code == "re") {
    const std::int32_t change = StrToInt(item.first);
    return "NPC reaction " + std::string(change < 0 ? "" : "+") + IntToStr(change);
  }
  if (code == "fl") return "present line " + IntToStr(StrToInt(item.first)) + " without options";
  const std::string family = code == "qu"   ? "Quest "
                             : code == "lf" ? "Local flag "
                             : code == "lc" ? "Counter "
                             : code == "gf" ? "Global Flag "
                             : code == "gv" ? "Global Variable "
                                            : "";
  if (family.empty()) return "'" + code + "' is not an action code: ignored";
  // The value is stored as written, without being read as a number.
  return "set " + family + item.first + " to " + (item.second.empty() ? "empty text" : item.second);
}

std::string ActionItemText(const ActionItem& item) {
  std::string text = item.code;
  for (const std::string* word : {&item.first, &item.second}) {
    if (!word->empty()) text += " " + *word;
  }
  return text;
}

template <typename Meaning>
std::string Guarded(Meaning meaning) {
  try {
    return meaning();
  } catch (const std::exception& error) {
    return std::string(kUnreadable) + error.what();
  }
}

// What a tracer line carries after `marker` up to `end` (or the line's end).
std::optional<std::string_view> FieldOfTraceLine(std::string_view line, std::string_view marker) {
  if (!line.starts_with("(Line ")) return std::nullopt;
  const std::size_t at = line.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  // Only a line number stands between "(Line " and the marker.
  const std::string_view number = line.substr(6, at - 6);
  if (number.empty() || number.find_first_not_of("-0123456789") != std::string_view::npos)
    return std::nullopt;
  return line.substr(at + marker.size());
}

}  // namespace

std::string ItemMeaning(FieldKind kind, std::string_view item) {
  if (kind == FieldKind::kAction) {
    const std::vector<ActionItem> items = ActionItems(item);
    if (items.empty()) return "nothing (an empty item)";
    return Guarded([&] { return ActionMeaning(items.front()); });
  }
  const std::vector<std::string> items = ConditionItems(item);
  return Guarded([&] { return ConditionMeaning(items.empty() ? std::string() : items.front()); });
}

std::vector<FieldItem> FieldItemMeanings(FieldKind kind, std::string_view field) {
  std::vector<FieldItem> result;
  if (kind == FieldKind::kAction) {
    for (const ActionItem& item : ActionItems(field)) {
      result.push_back({ActionItemText(item), Guarded([&] { return ActionMeaning(item); })});
    }
    return result;
  }
  for (const std::string& item : ConditionItems(field)) {
    result.push_back({item, Guarded([&] { return ConditionMeaning(item); })});
  }
  return result;
}

ConditionItemState ConditionItemNow(std::string_view item, const TestCharacter& character,
                                    const WorldVariables& vars) {
  const std::vector<std::string> items = ConditionItems(item);
  if (items.empty() || items.front().empty())
    return {std::nullopt, std::string(kUnreadable) + "an empty item"};
  std::optional<Requirement> requirement;
  try {
    requirement = ConditionItemRequirement(items.front());
  } catch (const std::exception& error) {
    return {std::nullopt, std::string(kUnreadable) + error.what()};
  }
  if (!requirement) return {};
  if (requirement->never) return {false, "holds for no value"};
  const std::optional<std::int64_t> value = ValueNow(requirement->subject, character, vars);
  if (!value) {
    const std::string name = ReplaceAll("-", "", requirement->subject.name);
    return {std::nullopt, vars.Has(name) ? name + " holds no whole number" : "there is no row " + name};
  }
  Requirement now = *requirement;
  now.relation = Relation::kEqual;
  now.value = *value;
  return {Holds(*requirement, *value), RequirementWords(now)};
}

std::vector<std::string> TraceLineNotes(std::string_view line, const TestCharacter& character,
                                        const WorldVariables& vars) {
  std::vector<std::string> notes;
  if (auto field = FieldOfTraceLine(line, ") Action: ")) {
    for (const FieldItem& item : FieldItemMeanings(FieldKind::kAction, *field)) {
      notes.push_back("    " + item.item + ": " + item.meaning);
    }
    return notes;
  }
  auto tail = FieldOfTraceLine(line, ") Condition: ");
  if (!tail) return notes;
  // The field is followed by the result; the field itself may hold anything.
  std::size_t end = tail->rfind(" == TRUE [");
  if (end == std::string_view::npos) end = tail->rfind(" == FALSE [");
  if (end == std::string_view::npos) return notes;
  for (const FieldItem& item : FieldItemMeanings(FieldKind::kCondition, tail->substr(0, end))) {
    std::string note = "    " + item.item + ": " + item.meaning;
    if (!item.meaning.starts_with(kUnreadable)) {
      const ConditionItemState state = ConditionItemNow(item.item, character, vars);
      if (state.holds) {
        note += *state.holds ? ": TRUE" : ": FALSE (" + state.read + ")";
      } else if (!state.read.empty()) {
        note += ": " + state.read;
      }
    }
    notes.push_back(std::move(note));
  }
  return notes;
}

bool IsParamTraceLine(std::string_view line) {
  constexpr std::string_view kParam = "Param ";
  if (!line.starts_with(kParam)) return false;
  const std::size_t slash = line.find('/', kParam.size());
  const std::size_t colon = line.find(": \"", kParam.size());
  if (slash == std::string_view::npos || colon == std::string_view::npos || slash > colon) return false;
  const auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return digits(line.substr(kParam.size(), slash - kParam.size())) &&
         digits(line.substr(slash + 1, colon - slash - 1)) && line.ends_with('"');
}

}  // namespace quorrin
