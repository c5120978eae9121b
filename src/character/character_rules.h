#pragma once
// The race and gender rules of the character editor.
//
// An adjustment text is a comma-separated list of "code value" items such as
// "st +1, cn +1, age +80". Only the eight attribute codes change anything;
// every value is converted all the same, so a malformed item fails the whole
// text at that item (ConversionError), leaving the items before it applied.

#include <array>
#include <string_view>

#include "engine/test_character.h"

namespace quorrin {

// By race index, in the order of kRaceNames. The texts name more than the
// attributes (skills, ages, resistances): they are the game's own race notes.
inline constexpr std::array<std::string_view, 11> kRaceAdjustments = {
    "",
    "st +1, cn +1, ch -1, dx -1, repair +2, firearms +2, picklock +2, armtrap +2, techpts +3, age +80",
    "wp +1, dx +1, be +1, cn -2, st -1, repair -2, firearms -2, picklock -2, armtrap -2, magicpts +3, age "
    "+180",
    "dx +1, be +1, cn -1, repair -1, firearms -1, picklock -1, armtrap -1, magicpts +1, age +15",
    "wp +2, haggle +2, badreactionadj +10, cn -2, age +70",
    "dx +2, prowling +2, dodge +1, crithitchance +5, st -3, age +30",
    "st +1, cn +1, melee +2, dodge +2, resistpoison +10, be -2, ch -2, age -5",
    "st +4, resistdamage +10, be -1, in -4, prowling -2",
    "st +6, be -6, in -6",
    "dx +1, be +1, repair -2, firearms -2, picklock -2, armtrap -2, magicpts +3, age +180",
    "st +6, be -6, in -6, prowling -3, age +20",
};

// By gender index, in the order of kGenderNames.
inline constexpr std::array<std::string_view, 2> kGenderAdjustments = {"st -1, cn +1", "st +1"};

// The attribute a code of an adjustment text names ("st", "dx", "cn", "be",
// "in", "pe", "wp", "ch"), or nullptr for any other code.
std::int32_t* AttributeByCode(TestCharacter& character, std::string_view code);

// Adds the attribute changes of `text` to `character`. Values are not kept to
// the editor's ranges; a sum past the 32-bit range wraps around.
void AddAdjustment(std::string_view text, TestCharacter& character);

// All eight attributes to 8, the value every race starts from.
void ResetAttributes(TestCharacter& character);

}  // namespace quorrin
