#pragma once
// The test player character, with the NPC and clock facts a dialogue test
// reads. Start values are the character editor's initial values.
//
// Every member a rule reads, a setup sets or a file stores is a Member, and
// one table (test_character.cpp) says for each: the key character files,
// walk files and `play --member` use ("stat_intelligence", "skills[11]"),
// how a writer names it ("IN", "Repair"), the values a real character can
// have, and the value itself in a TestCharacter.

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
// The stats' short names, in the order of StatByIndex.
inline constexpr std::array<std::string_view, 8> kStatLabels = {"ST", "DX", "CN", "BE", "IN", "PE", "WP", "CH"};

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

// ORDER: the stats come first, in the order of StatByIndex; the skills come
// last, kSkill + k for skill k.
enum class Member : std::uint8_t {
  kStrength,
  kDexterity,
  kConstitution,
  kBeauty,
  kIntelligence,
  kPerception,
  kWillpower,
  kCharisma,
  kGender,
  kRace,
  kArmor,
  kLevel,
  kMagicalAptitude,
  kTechAptitude,
  kMoney,
  kReaction,
  kHour,
  kMinute,
  kMetBefore,
  kNpcIsFollower,
  kDaytime,
  kSkill,  // skill 0; skill k is kSkill + k
};
inline constexpr int kMemberCount = static_cast<int>(Member::kSkill) + static_cast<int>(kSkillNames.size());

// Stat `index` (0 to 7, in the order of StatByIndex) as a member.
constexpr Member StatMember(int index) { return static_cast<Member>(index); }
// Skill `index` (0 to 15) as a member.
constexpr Member SkillMember(int index) { return static_cast<Member>(static_cast<int>(Member::kSkill) + index); }
// The skill a member is, when it is one.
std::optional<int> SkillOf(Member member);

// The key files and the command line name the member by: "charrace",
// "metbefore", "skills[11]".
std::string MemberKey(Member member);
// The member a key names; none for a key that is no member (and for
// "charname", which is text).
std::optional<Member> MemberOfKey(std::string_view key);

// How a writer names the member: "IN", "money", "the race", "Repair".
std::string MemberWords(Member member);
// A value of the member as the editor shows it: "Dwarf", "female", "9".
std::string MemberValueWords(Member member, std::int64_t value);
// The member at a value, in the words of the character editor: "race
// Dwarf", "female", "IN 9", "Repair 2", "money 49", "met before".
std::string MemberSettingWords(Member member, std::int64_t value);

// The values a real character can have: the editor's range, where a stat,
// a level and money start at what a character can have (no IN 0).
struct MemberRange {
  std::int64_t low = 0;
  std::int64_t high = 0;
};
MemberRange RangeOfMember(Member member);
// The value a test starts with (the editor's initial value).
std::int32_t StartValueOf(Member member);

// Flags read as 0 or 1.
std::int32_t MemberValue(const TestCharacter& character, Member member);
// Flags take any value but 0 as set.
void SetMemberValue(TestCharacter& character, Member member, std::int32_t value);

// The stats by index, in the order the game scripts number them:
// 0 strength, 1 dexterity, 2 constitution, 3 beauty, 4 intelligence,
// 5 perception, 6 willpower, 7 charisma. nullptr outside 0 to 7.
std::int32_t* StatByIndex(TestCharacter& character, int index);

// Sets a member of the test character by its key (stat_intelligence,
// gender, metbefore, skills[11], ...), the value as a decimal number (0 or 1
// for the flags, any text for charname). Throws InvalidOperation for a name
// that is no member, ConversionError for a value that is no number.
void SetCharacterMember(TestCharacter& character, std::string_view name, std::string_view value);
// The value of a number or flag member by the same keys (flags as 0 or 1);
// none for charname and for a name that is no member.
std::optional<std::int32_t> CharacterMemberValue(const TestCharacter& character, std::string_view name);

}  // namespace quorrin
