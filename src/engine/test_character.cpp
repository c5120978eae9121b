/*
 * Reads, writes and words the members of a TestCharacter through one constant table of pointers to
 * members, indexed by Member. Skills have no row, so the functions that take a Member ask SkillOf
 * first and use RowOf only when it finds no skill; a skill passed to RowOf would index past the
 * table. Text keys enter through MemberOfKey, which gives the Member that MemberValue and
 * SetMemberValue then work on. No state is kept between calls. Values are stored as given: the
 * ranges in the table are reported by RangeOfMember, not applied when a member is set.
 */
#include "engine/test_character.h"

#include <limits>

#include "platform/errors.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

// The top of money's range, the largest value its 32-bit field holds, widened to the 64 bits of
// the rows' bounds.
constexpr std::int64_t kInt32High = std::numeric_limits<std::int32_t>::max();

// How a member's value reads in words.
enum class Shown : std::uint8_t {
  kNumber,   // "IN 9"
  kRace,     // "race Dwarf"
  kArmor,    // "armor Chain mail"
  kGender,   // "female"
  kFlag,     // the flag's words for set and not set
};

// One member: where it is in a TestCharacter (a number or a flag), its key,
// its words and its range. Skills are not listed: they share one row.
struct MemberRow {
  Member member;
  std::string_view key;
  // Each row sets exactly one of number and flag and leaves the other nullptr; readers and writers
  // test flag to choose between them.
  std::int32_t TestCharacter::*number;
  bool TestCharacter::*flag;
  std::string_view words;     // in a sentence: "IN", "the race"
  // Empty for the gender and the flags, whose value words say enough alone.
  std::string_view setting;   // before the value in a setup: "IN", "race"
  Shown shown;
  std::string_view set_words;    // a flag that is set
  std::string_view clear_words;  // a flag that is not
  std::int64_t low;
  std::int64_t high;
};

// The ranges are the character editor's: stats 0 to 20 (ST) or 100 but a
// character has at least 1, reaction and the aptitudes from -100 to 100,
// hour and minute to 100; money is typed freely but never below 0.
constexpr MemberRow kMembers[] = {
    {Member::kStrength, "stat_strength", &TestCharacter::stat_strength, nullptr, "ST", "ST", Shown::kNumber, "", "", 1, 20},
    {Member::kDexterity, "stat_dexterity", &TestCharacter::stat_dexterity, nullptr, "DX", "DX", Shown::kNumber, "", "", 1, 100},
    {Member::kConstitution, "stat_constitution", &TestCharacter::stat_constitution, nullptr, "CN", "CN", Shown::kNumber, "", "", 1, 100},
    {Member::kBeauty, "stat_beauty", &TestCharacter::stat_beauty, nullptr, "BE", "BE", Shown::kNumber, "", "", 1, 100},
    {Member::kIntelligence, "stat_intelligence", &TestCharacter::stat_intelligence, nullptr, "IN", "IN", Shown::kNumber, "", "", 1, 100},
    {Member::kPerception, "stat_perception", &TestCharacter::stat_perception, nullptr, "PE", "PE", Shown::kNumber, "", "", 1, 100},
    {Member::kWillpower, "stat_willpower", &TestCharacter::stat_willpower, nullptr, "WP", "WP", Shown::kNumber, "", "", 1, 100},
    {Member::kCharisma, "stat_charisma", &TestCharacter::stat_charisma, nullptr, "CH", "CH", Shown::kNumber, "", "", 1, 100},
    {Member::kGender, "gender", &TestCharacter::gender, nullptr, "the gender", "", Shown::kGender, "", "", 0, 1},
    {Member::kRace, "charrace", &TestCharacter::race, nullptr, "the race", "race", Shown::kRace, "", "", 0, 10},
    {Member::kArmor, "armor", &TestCharacter::armor, nullptr, "the armor", "armor", Shown::kArmor, "", "", 0, 8},
    {Member::kLevel, "level", &TestCharacter::level, nullptr, "the level", "level", Shown::kNumber, "", "", 1, 100},
    {Member::kMagicalAptitude, "ma", &TestCharacter::magical_aptitude, nullptr, "magical aptitude", "magical aptitude", Shown::kNumber, "", "", -100, 100},
    {Member::kTechAptitude, "ta", &TestCharacter::tech_aptitude, nullptr, "technological aptitude", "technological aptitude", Shown::kNumber, "", "", -100, 100},
    {Member::kMoney, "money", &TestCharacter::money, nullptr, "money", "money", Shown::kNumber, "", "", 0, kInt32High},
    {Member::kReaction, "reaction", &TestCharacter::reaction, nullptr, "the NPC's reaction", "reaction", Shown::kNumber, "", "", -100, 100},
    {Member::kHour, "hour", &TestCharacter::hour, nullptr, "the hour", "hour", Shown::kNumber, "", "", 0, 100},
    {Member::kMinute, "minute", &TestCharacter::minute, nullptr, "the minute", "minute", Shown::kNumber, "", "", 0, 100},
    {Member::kMetBefore, "metbefore", nullptr, &TestCharacter::met_before, "met before", "", Shown::kFlag, "met before", "not met before", 0, 1},
    {Member::kNpcIsFollower, "npcisfollower", nullptr, &TestCharacter::npc_is_follower, "the NPC follows the player", "", Shown::kFlag, "the NPC follows", "the NPC does not follow", 0, 1},
    {Member::kDaytime, "daytime", nullptr, &TestCharacter::daytime, "daytime", "", Shown::kFlag, "daytime", "night", 0, 1},
};
// Checked at compile time, because RowOf turns a Member straight into an index: a row out of place
// would read and write another member's field.
constexpr bool InMemberOrder() {
  for (std::size_t i = 0; i < std::size(kMembers); ++i) {
    if (static_cast<std::size_t>(kMembers[i].member) != i) return false;
  }
  // The loop also accepts a table that stops early, so the count is compared too: 21 rows, and
  // kSkill is 21.
  return std::size(kMembers) == static_cast<std::size_t>(Member::kSkill);
}
static_assert(InMemberOrder(), "one row per member before the skills, in the order of Member");

constexpr std::string_view kSkillKeyStart = "skills[";

// Only for members before kSkill; nothing is checked here.
const MemberRow& RowOf(Member member) { return kMembers[static_cast<std::size_t>(member)]; }

// "skills[11]": the skill's index, when it is one of the 16.
std::optional<int> SkillOfKey(std::string_view key) {
  // The start ends in '[' and the key must end in ']', so a key that passes has at least 8
  // characters and the length below cannot wrap. For "skills[11]" it is 10 - 7 - 1 = 2, which
  // leaves "11".
  if (!key.starts_with(kSkillKeyStart) || !key.ends_with(']')) return std::nullopt;
  auto index = TryStrToInt(key.substr(kSkillKeyStart.size(), key.size() - kSkillKeyStart.size() - 1));
  if (!index || *index < 0 || *index >= static_cast<std::int32_t>(kSkillNames.size())) return std::nullopt;
  return *index;
}

// An index outside the list comes back as its number, so a race of 12 reads "12" instead of
// reaching past the 11 names.
template <std::size_t N>
std::string NameOr(const std::array<std::string_view, N>& names, std::int64_t index) {
  if (index >= 0 && index < static_cast<std::int64_t>(N)) return std::string(names[static_cast<std::size_t>(index)]);
  return IntToStr(index);
}

}  // namespace

// Member values run on past the last named one: 32 is skill 32 - 21 = 11, while kDaytime, 20,
// gives -1 and so none. The upper bound matters because SkillMember casts its index unchecked.
std::optional<int> SkillOf(Member member) {
  const int index = static_cast<int>(member) - static_cast<int>(Member::kSkill);
  if (index < 0 || index >= static_cast<int>(kSkillNames.size())) return std::nullopt;
  return index;
}

// The inverse of MemberOfKey: the key made here leads back to the same member.
std::string MemberKey(Member member) {
  if (auto skill = SkillOf(member)) return std::string(kSkillKeyStart) + IntToStr(*skill) + "]";
  return std::string(RowOf(member).key);
}

// Keys must match exactly, case included. The rows are tried first, then the "skills[k]" form.
std::optional<Member> MemberOfKey(std::string_view key) {
  for (const MemberRow& row : kMembers) {
    if (row.key == key) return row.member;
  }
  if (auto skill = SkillOfKey(key)) return SkillMember(*skill);
  return std::nullopt;
}

std::string MemberWords(Member member) {
  if (auto skill = SkillOf(member)) return std::string(kSkillNames[static_cast<std::size_t>(*skill)]);
  return std::string(RowOf(member).words);
}

// Flags come out as plain numbers here; their words are chosen in MemberSettingWords.
std::string MemberValueWords(Member member, std::int64_t value) {
  if (SkillOf(member)) return IntToStr(value);
  const MemberRow& row = RowOf(member);
  switch (row.shown) {
    case Shown::kRace: return NameOr(kRaceNames, value);
    case Shown::kArmor: return NameOr(kArmorNames, value);
    case Shown::kGender: return value == 1 ? "male" : value == 0 ? "female" : IntToStr(value);
    case Shown::kFlag:
    case Shown::kNumber: break;
  }
  return IntToStr(value);
}

// For example, race 1 gives "race Dwarf", gender 0 gives "female" and skill 12 at 2 gives "Repair
// 2".
std::string MemberSettingWords(Member member, std::int64_t value) {
  if (SkillOf(member)) return MemberWords(member) + " " + IntToStr(value);
  const MemberRow& row = RowOf(member);
  // Flags are settled before MemberValueWords is asked, since that would give "1" instead of "met
  // before".
  if (row.shown == Shown::kFlag) return std::string(value != 0 ? row.set_words : row.clear_words);
  const std::string shown = MemberValueWords(member, value);
  return row.setting.empty() ? shown : std::string(row.setting) + " " + shown;
}

// The skills share this one range, as they have no row to hold their own.
MemberRange RangeOfMember(Member member) {
  if (SkillOf(member)) return {0, 100};
  return {RowOf(member).low, RowOf(member).high};
}

// Read from a freshly made TestCharacter, so the initial values in the struct are the single
// source: a level of 1, money of 400.
std::int32_t StartValueOf(Member member) { return MemberValue(TestCharacter{}, member); }

std::int32_t MemberValue(const TestCharacter& character, Member member) {
  if (auto skill = SkillOf(member)) return character.skills[static_cast<std::size_t>(*skill)];
  const MemberRow& row = RowOf(member);
  // The flag pointer must be tested first: in a flag's row number is nullptr and must not be
  // followed.
  if (row.flag != nullptr) return character.*row.flag ? 1 : 0;
  return character.*row.number;
}

// Any number is stored as it is, even outside RangeOfMember; a flag is reduced to set or not set,
// so 5 reads back as 1.
void SetMemberValue(TestCharacter& character, Member member, std::int32_t value) {
  if (auto skill = SkillOf(member)) {
    character.skills[static_cast<std::size_t>(*skill)] = value;
    return;
  }
  const MemberRow& row = RowOf(member);
  if (row.flag != nullptr) {
    character.*row.flag = value != 0;
  } else {
    character.*row.number = value;
  }
}

// Relies on the stats being the first eight rows, in the order of kStatLabels. The pointer leads
// into the character passed in and is valid only as long as that character is.
std::int32_t* StatByIndex(TestCharacter& c, int index) {
  if (index < 0 || index >= static_cast<int>(kStatLabels.size())) return nullptr;
  return &(c.*kMembers[static_cast<std::size_t>(index)].number);
}

// The name is handled before the lookup because it is text and has no Member.
void SetCharacterMember(TestCharacter& character, std::string_view name, std::string_view value) {
  if (name == "charname") {
    character.name = std::string(value);
    return;
  }
  const auto member = MemberOfKey(name);
  if (!member) {
    throw InvalidOperation("'" + std::string(name) +
                           "' is no member of the test character (charname, stat_intelligence, gender, "
                           "charrace, money, reaction, metbefore, skills[0] to skills[15], ...)");
  }
  // The text is converted before the member is touched, so a value that is no number leaves the
  // character as it was.
  SetMemberValue(character, *member, StrToInt(value));
}

std::optional<std::int32_t> CharacterMemberValue(const TestCharacter& character, std::string_view name) {
  const auto member = MemberOfKey(name);
  if (!member) return std::nullopt;
  return MemberValue(character, *member);
}

}  // namespace quorrin
