#pragma once
// The test player character, with the NPC and clock facts a dialogue test
// reads. Start values are the character editor's initial values.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorrin {

// ORDER: list positions are stored in characters and compared by conditions
// (race index + 1 is the race number of condition `ra`).
inline constexpr std::array<std::string_view, 11> kRaceNames = {
    "Human",    "Dwarf",     "Elf",      "Half Elf", "Gnome", "Halfling",
    "Half Orc", "Half Ogre", "Dark Elf", "Ogre",     "Orc"};
inline constexpr std::array<std::string_view, 9> kArmorNames = {
    "Underwear", "Villager",      "Leather armor", "Chain mail",  "Plate mail",
    "Robes",     "Plate classic", "Barbarian",     "City dweller"};
inline constexpr std::array<std::string_view, 2> kGenderNames = {"Female", "Male"};
inline constexpr std::array<std::string_view, 16> kSkillNames = {
    "Bow",      "Dodge",  "Melee", "Throwing",   "Backstab", "Pickpocket", "Prowling",   "Spot Trap",
    "Gambling", "Haggle", "Heal",  "Persuasion", "Repair",   "Firearms",   "Pick Locks", "Disarm Traps"};
inline constexpr int kPersuasionSkill = 11;

struct TestCharacter {
  std::string name;
  std::int32_t stat_strength = 8;
  std::int32_t stat_dexterity = 8;
  std::int32_t stat_constitution = 8;
  std::int32_t stat_beauty = 8;
  std::int32_t stat_intelligence = 8;
  std::int32_t stat_perception = 8;
  std::int32_t stat_willpower = 8;
  std::int32_t stat_charisma = 8;
  std::int32_t gender = 0;  // 0 female, 1 male
  std::int32_t race = 0;
  std::int32_t armor = 8;
  std::int32_t level = 1;
  std::int32_t magical_aptitude = 0;
  std::int32_t tech_aptitude = 0;
  std::int32_t money = 400;
  bool met_before = false;
  bool npc_is_follower = false;
  bool daytime = true;
  std::int32_t reaction = 50;
  std::int32_t hour = 9;
  std::int32_t minute = 0;
  std::array<std::int32_t, 16> skills{};

  bool operator==(const TestCharacter&) const = default;
};

// The stats by index, in the order the game scripts number them:
// 0 strength, 1 dexterity, 2 constitution, 3 beauty, 4 intelligence,
// 5 perception, 6 willpower, 7 charisma. nullptr outside 0 to 7.
std::int32_t* StatByIndex(TestCharacter& character, int index);

// Sets a member of the test character by its name (stat_intelligence,
// gender, metbefore, skills[11], ...), the value as a decimal number (0 or 1
// for the flags, any text for charname). Throws InvalidOperation for a name
// that is no member, ConversionError for a value that is no number.
void SetCharacterMember(TestCharacter& character, std::string_view name, std::string_view value);
// The value of a number or flag member by the same names (flags as 0 or 1);
// none for charname and for a name that is no member.
std::optional<std::int32_t> CharacterMemberValue(const TestCharacter& character, std::string_view name);

}  // namespace quorrin
