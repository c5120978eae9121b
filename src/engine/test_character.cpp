#include "engine/test_character.h"

#include "platform/errors.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

// The members a walk file or `play --member` may set, by the names the
// character files use.
struct NumberMember {
  std::string_view name;
  std::int32_t TestCharacter::*member;
};

constexpr NumberMember kNumberMembers[] = {
    {"stat_strength", &TestCharacter::stat_strength},
    {"stat_dexterity", &TestCharacter::stat_dexterity},
    {"stat_constitution", &TestCharacter::stat_constitution},
    {"stat_beauty", &TestCharacter::stat_beauty},
    {"stat_intelligence", &TestCharacter::stat_intelligence},
    {"stat_perception", &TestCharacter::stat_perception},
    {"stat_willpower", &TestCharacter::stat_willpower},
    {"stat_charisma", &TestCharacter::stat_charisma},
    {"gender", &TestCharacter::gender},
    {"charrace", &TestCharacter::race},
    {"armor", &TestCharacter::armor},
    {"level", &TestCharacter::level},
    {"ma", &TestCharacter::magical_aptitude},
    {"ta", &TestCharacter::tech_aptitude},
    {"money", &TestCharacter::money},
    {"reaction", &TestCharacter::reaction},
    {"hour", &TestCharacter::hour},
    {"minute", &TestCharacter::minute},
};

struct FlagMember {
  std::string_view name;
  bool TestCharacter::*member;
};

constexpr FlagMember kFlagMembers[] = {
    {"metbefore", &TestCharacter::met_before},
    {"npcisfollower", &TestCharacter::npc_is_follower},
    {"daytime", &TestCharacter::daytime},
};

// "skills[11]": the skill's index, when it is one of the 16.
std::optional<std::size_t> SkillOfMember(std::string_view name) {
  constexpr std::string_view kSkills = "skills[";
  if (name.substr(0, kSkills.size()) != kSkills || name.empty() || name.back() != ']') return std::nullopt;
  auto index = TryStrToInt(name.substr(kSkills.size(), name.size() - kSkills.size() - 1));
  if (!index || *index < 0 || *index >= static_cast<std::int32_t>(kSkillNames.size())) return std::nullopt;
  return static_cast<std::size_t>(*index);
}

}  // namespace

void SetCharacterMember(TestCharacter& character, std::string_view name, std::string_view value) {
  if (name == "charname") {
    character.name = std::string(value);
    return;
  }
  for (const auto& member : kNumberMembers) {
    if (name == member.name) {
      character.*member.member = StrToInt(value);
      return;
    }
  }
  for (const auto& member : kFlagMembers) {
    if (name == member.name) {
      character.*member.member = StrToInt(value) != 0;
      return;
    }
  }
  if (auto skill = SkillOfMember(name)) {
    character.skills[*skill] = StrToInt(value);
    return;
  }
  throw InvalidOperation("'" + std::string(name) +
                         "' is no member of the test character (charname, stat_intelligence, gender, "
                         "charrace, money, reaction, metbefore, skills[0] to skills[15], ...)");
}

std::int32_t* StatByIndex(TestCharacter& c, int index) {
  switch (index) {
    case 0:
      return &c.stat_strength;
    case 1:
      return &c.stat_dexterity;
    case 2:
      return &c.stat_constitution;
    case 3:
      return &c.stat_beauty;
    case 4:
      return &c.stat_intelligence;
    case 5:
      return &c.stat_perception;
    case 6:
      return &c.stat_willpower;
    case 7:
      return &c.stat_charisma;
    default:
      return nullptr;
  }
}

std::optional<std::int32_t> CharacterMemberValue(const TestCharacter& character, std::string_view name) {
  for (const auto& member : kNumberMembers) {
    if (name == member.name) return character.*member.member;
  }
  for (const auto& member : kFlagMembers) {
    if (name == member.name) return character.*member.member ? 1 : 0;
  }
  if (auto skill = SkillOfMember(name)) return character.skills[*skill];
  return std::nullopt;
}

}  // namespace quorrin
