/*
 * Applies adjustment texts to a character's eight attributes: AddAdjustment splits a text at its
 * commas, and AttributeByCode turns each item's code into a pointer to the value to change.
 * Changes add to what is already there, so ResetAttributes has to run first where the sum should
 * start from 8.
 */
#include "character/character_rules.h"

#include <cstdint>

#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

std::int32_t* AttributeByCode(TestCharacter& character, std::string_view code) {
  // Same order as StatByIndex.
  static constexpr std::array<std::string_view, 8> kCodes = {"st", "dx", "cn", "be", "in", "pe", "wp", "ch"};
  for (std::size_t i = 0; i < kCodes.size(); ++i) {
    if (kCodes[i] == code) return StatByIndex(character, static_cast<int>(i));
  }
  return nullptr;
}

void AddAdjustment(std::string_view text, TestCharacter& character) {
  const int items = WordCount(text, kComma);
  for (int n = 1; n <= items; ++n) {
    const std::string item = ExtractWord(n, text, kComma);
    const std::int32_t change = StrToInt(ExtractWord(2, item, kBlank));
    // In "st +1, age +80" the second item yields 80, finds no attribute and changes nothing.
    if (std::int32_t* attribute = AttributeByCode(character, ExtractWord(1, item, kBlank))) {
      // Unsigned arithmetic: a loaded character may hold any 32-bit value.
      *attribute = static_cast<std::int32_t>(static_cast<std::uint32_t>(*attribute) +
                                             static_cast<std::uint32_t>(change));
    }
  }
}

void ResetAttributes(TestCharacter& character) {
  for (int i = 0; i < 8; ++i) *StatByIndex(character, i) = 8;
}

}  // namespace quorrin
