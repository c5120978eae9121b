/*
 * Tests the arithmetic on a test character's eight attributes. An adjustment is a comma-separated
 * text of a two-letter code and a signed number; AddAdjustment adds each number to the stat that
 * its code names, on top of the present value. The race test therefore calls ResetAttributes
 * first, so that its sums start from 8, and reads the results back through StatsOf.
 */
#include "character/character_rules.h"

#include <gtest/gtest.h>

#include "platform/errors.h"

namespace quorrin {
namespace {

using Stats = std::array<std::int32_t, 8>;  // ST DX CN BE IN PE WP CH

Stats StatsOf(TestCharacter& c) {
  Stats stats{};
  for (int i = 0; i < 8; ++i) stats[static_cast<std::size_t>(i)] = *StatByIndex(c, i);
  return stats;
}

TEST(CharacterRulesTest, everyRaceAdjustsTheEightAttributesFromEight) {
  const std::array<Stats, 11> expected = {{
      {8, 8, 8, 8, 8, 8, 8, 8},   // Human
      {9, 7, 9, 8, 8, 8, 8, 7},   // Dwarf
      {7, 9, 6, 9, 8, 8, 9, 8},   // Elf
      {8, 9, 7, 9, 8, 8, 8, 8},   // Half Elf
      {8, 8, 6, 8, 8, 8, 10, 8},  // Gnome
      {5, 10, 8, 8, 8, 8, 8, 8},  // Halfling
      {9, 8, 9, 6, 8, 8, 8, 6},   // Half Orc
      {12, 8, 8, 7, 4, 8, 8, 8},  // Half Ogre
      {14, 8, 8, 2, 2, 8, 8, 8},  // Dark Elf
      {8, 9, 8, 9, 8, 8, 8, 8},   // Ogre
      {14, 8, 8, 2, 2, 8, 8, 8},  // Orc
  }};
  // Both tables share this index, so a new race needs its row in expected at the same position.
  for (std::size_t race = 0; race < kRaceAdjustments.size(); ++race) {
    TestCharacter c;
    // Values other than 8 show that the reset replaces old stats: the second row expects strength
    // 9, not 18.
    c.stat_strength = 17;
    c.stat_charisma = 1;
    c.money = 3;
    ResetAttributes(c);
    AddAdjustment(kRaceAdjustments[race], c);
    EXPECT_EQ(StatsOf(c), expected[race]) << kRaceNames[race];
    EXPECT_EQ(c.money, 3) << "codes other than the attributes change nothing";
  }
}

TEST(CharacterRulesTest, adjustmentsAddToTheCurrentValuesWithoutBounds) {
  TestCharacter c;
  c.stat_strength = 0;
  c.stat_intelligence = 100;
  AddAdjustment("st -1,in +4 , ch -1", c);
  EXPECT_EQ(c.stat_strength, -1);
  EXPECT_EQ(c.stat_intelligence, 104);
  EXPECT_EQ(c.stat_charisma, 7);
}

TEST(CharacterRulesTest, aMalformedItemFailsAfterTheItemsBeforeIt) {
  TestCharacter c;
  try {
    // Items are applied from left to right with no rollback: strength is already 10 when 'old'
    // throws, and dexterity stays 8.
    AddAdjustment("st +2, age old, dx +3", c);
    FAIL() << "no error";
  } catch (const ConversionError& error) {
    EXPECT_STREQ(error.what(), "'old' is not a valid integer value");
  }
  EXPECT_EQ(c.stat_strength, 10);
  EXPECT_EQ(c.stat_dexterity, 8);
}

TEST(CharacterRulesTest, aSumPastTheIntegerRangeWrapsInsteadOfOverflowing) {
  TestCharacter c;
  c.stat_strength = 2147483647;
  AddAdjustment(kGenderAdjustments[1], c);
  // Written as a subtraction because 2147483648 does not fit an int literal.
  EXPECT_EQ(c.stat_strength, -2147483647 - 1);
}

TEST(CharacterRulesTest, attributeCodesNameTheEightStats) {
  TestCharacter c;
  EXPECT_EQ(AttributeByCode(c, "in"), &c.stat_intelligence);
  EXPECT_EQ(AttributeByCode(c, "pe"), &c.stat_perception);
  EXPECT_EQ(AttributeByCode(c, "wp"), &c.stat_willpower);
  EXPECT_EQ(AttributeByCode(c, "ST"), nullptr);
  EXPECT_EQ(AttributeByCode(c, "repair"), nullptr);
}

}  // namespace
}  // namespace quorrin
