// The names character files and recorded walks store the test character's
// members under are data: saved files and walks must keep reading into the
// same members whatever the C++ members are called. Each row names one
// stored key and the member it means; every row is checked through the
// walk's setter, the character file writer and the character file reader.

#include <gtest/gtest.h>

#include <functional>

#include "character/character_file.h"
#include "engine/test_character.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

// What character files do with a key: the walk's setter knows a few keys
// the files do not hold, and the reader takes back fewer than the writer
// writes (armor and the two flags are written for the reader's eyes only).
enum class InFiles { kNo, kWritten, kWrittenAndRead };

struct StoredMember {
  const char* key;
  InFiles in_files;
  std::function<std::int32_t&(TestCharacter&)> member;
};

const std::vector<StoredMember>& Members() {
  static const std::vector<StoredMember> members = {
      {"stat_strength", InFiles::kWrittenAndRead,
       [](TestCharacter& c) -> std::int32_t& { return c.stat_strength; }},
      {"stat_dexterity", InFiles::kWrittenAndRead,
       [](TestCharacter& c) -> std::int32_t& { return c.stat_dexterity; }},
      {"stat_constitution", InFiles::kWrittenAndRead,
       [](TestCharacter& c) -> std::int32_t& { return c.stat_constitution; }},
      {"stat_beauty", InFiles::kWrittenAndRead,
       [](TestCharacter& c) -> std::int32_t& { return c.stat_beauty; }},
      {"stat_intelligence", InFiles::kWrittenAndRead,
       [](TestCharacter& c) -> std::int32_t& { return c.stat_intelligence; }},
      {"stat_perception", InFiles::kWrittenAndRead,
       [](TestCharacter& c) -> std::int32_t& { return c.stat_perception; }},
      {"stat_willpower", InFiles::kWrittenAndRead,
       [](TestCharacter& c) -> std::int32_t& { return c.stat_willpower; }},
      {"stat_charisma", InFiles::kWrittenAndRead,
       [](TestCharacter& c) -> std::int32_t& { return c.stat_charisma; }},
      {"gender", InFiles::kWrittenAndRead, [](TestCharacter& c) -> std::int32_t& { return c.gender; }},
      {"charrace", InFiles::kWrittenAndRead, [](TestCharacter& c) -> std::int32_t& { return c.race; }},
      {"armor", InFiles::kWritten, [](TestCharacter& c) -> std::int32_t& { return c.armor; }},
      {"level", InFiles::kWrittenAndRead, [](TestCharacter& c) -> std::int32_t& { return c.level; }},
      {"ma", InFiles::kWrittenAndRead, [](TestCharacter& c) -> std::int32_t& { return c.magical_aptitude; }},
      {"ta", InFiles::kWrittenAndRead, [](TestCharacter& c) -> std::int32_t& { return c.tech_aptitude; }},
      {"money", InFiles::kWrittenAndRead, [](TestCharacter& c) -> std::int32_t& { return c.money; }},
      {"skills[0]", InFiles::kWrittenAndRead, [](TestCharacter& c) -> std::int32_t& { return c.skills[0]; }},
      {"skills[11]", InFiles::kWrittenAndRead,
       [](TestCharacter& c) -> std::int32_t& { return c.skills[11]; }},
      {"skills[15]", InFiles::kWrittenAndRead,
       [](TestCharacter& c) -> std::int32_t& { return c.skills[15]; }},
      {"reaction", InFiles::kNo, [](TestCharacter& c) -> std::int32_t& { return c.reaction; }},
      {"hour", InFiles::kNo, [](TestCharacter& c) -> std::int32_t& { return c.hour; }},
      {"minute", InFiles::kNo, [](TestCharacter& c) -> std::int32_t& { return c.minute; }},
  };
  return members;
}

// Flags are stored as 0/1 by walks and as TRUE/FALSE by character files.
struct StoredFlag {
  const char* key;
  InFiles in_files;
  bool TestCharacter::*member;
};

const StoredFlag kFlags[] = {
    {"metbefore", InFiles::kWritten, &TestCharacter::met_before},
    {"npcisfollower", InFiles::kWritten, &TestCharacter::npc_is_follower},
    {"daytime", InFiles::kNo, &TestCharacter::daytime},
};

// A value no other member of the start character has, so a key that reads
// into the wrong member shows.
std::int32_t DistinctValue(std::size_t row) {
  return 1 + static_cast<std::int32_t>(row % 2 == 0 ? row : row + 40);
}

TEST(StoredMemberNamesTest, eachStoredKeyMeansTheSameMemberForWalksAndCharacterFiles) {
  testing::TempFolder folder;
  ScriptedUi ui;
  FixedClock clock{LocalTime{2026, 12, 16, 12, 0, 0}};
  Env env(ui, clock, folder.path());
  const auto& members = Members();
  for (std::size_t row = 0; row < members.size(); ++row) {
    const StoredMember& m = members[row];
    // gender and race are indexes into short tables.
    const std::int32_t value = std::string(m.key) == "gender"     ? 0
                               : std::string(m.key) == "charrace" ? 3
                                                                  : DistinctValue(row);

    TestCharacter walked;
    SetCharacterMember(walked, m.key, std::to_string(value));
    TestCharacter expected;
    m.member(expected) = value;
    walked.name = expected.name = "Ann";
    EXPECT_EQ(walked, expected) << "walk member " << m.key;

    if (m.in_files == InFiles::kNo) continue;
    const std::string text = CharacterFileText(expected);
    EXPECT_NE(text.find("int " + std::string(m.key) + " = " + std::to_string(value) + ";"), std::string::npos)
        << m.key << " in\n"
        << text;
    if (m.in_files != InFiles::kWrittenAndRead) continue;
    TestCharacter read;
    ReadCharacterFile(folder.Write("Ann.chr", text), read, env);
    EXPECT_EQ(m.member(read), value) << "character file key " << m.key;
  }
  for (const StoredFlag& f : kFlags) {
    TestCharacter walked;
    walked.name = "Ann";
    walked.*f.member = !(walked.*f.member);
    TestCharacter set_by_name;
    set_by_name.name = "Ann";
    SetCharacterMember(set_by_name, f.key, walked.*f.member ? "1" : "0");
    EXPECT_EQ(set_by_name, walked) << "walk member " << f.key;

    if (f.in_files == InFiles::kNo) continue;
    const std::string text = CharacterFileText(walked);
    EXPECT_NE(text.find("bool " + std::string(f.key) + " = " + (walked.*f.member ? "TRUE;" : "FALSE;")),
              std::string::npos)
        << f.key << " in\n"
        << text;
  }

  TestCharacter named;
  SetCharacterMember(named, "charname", "Maud");
  EXPECT_EQ(named.name, "Maud");
  EXPECT_NE(CharacterFileText(named).find("char charname = \"Maud\";"), std::string::npos);
}

}  // namespace
}  // namespace quorrin
