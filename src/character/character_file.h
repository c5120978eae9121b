#pragma once
// Character files (.chr): a test character kept as a small macro script, one
// declaration per member, named after the character and kept in the program
// folder. Nothing marks a version; users may write the files by hand.
//
// Written: charname, charrace, armor, gender, money, level, ma, ta,
// metbefore, npcisfollower, the eight stats and skills[0] to skills[15]
// (34 lines, CR LF). Read back: all of them except armor, metbefore and
// npcisfollower (the reader defines nothing for bool declarations, and armor
// was never read back). reaction, daytime, hour and minute are not kept.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/test_character.h"
#include "platform/env.h"

namespace quorrin {

// The 34 lines of the file, each ending in CR LF.
std::string CharacterFileText(const TestCharacter& character);

// Throws InvalidOperation, with a message for the user, when `name` cannot
// become the file name `name` + ".chr" in the program folder or cannot be
// written between the double quotes of the file's first line: empty, holding
// a path separator, a character that file systems reject (: * ? < > | or a
// control character) or a double quote.
void CheckCharacterName(std::string_view name);

// Writes `character` to charname + ".chr" in `folder` (temporary file, then
// renamed into place) and returns the file's path. Throws InvalidOperation
// for a name CheckCharacterName refuses (nothing is written) and IoError.
std::filesystem::path SaveCharacterFile(const std::filesystem::path& folder, const TestCharacter& character);

// The plain names of the .chr files in `folder` (extension in any letter
// case, regular files only), in name order. None when the folder is missing.
std::vector<std::string> ListCharacterFiles(const std::filesystem::path& folder);

// The path of `selection` when it is the plain name of a .chr file in
// `folder`; otherwise throws InvalidOperation. A chooser script's answer goes
// through here, so it can never name a file elsewhere.
std::filesystem::path CharacterFileOf(const std::filesystem::path& folder, std::string_view selection);

// Reads `file` through the macro-script reader into a state of its own and
// stores the members it declares in `character`, in this order: charname,
// money, charrace, gender, level, ma, ta, stat_intelligence, stat_strength,
// stat_dexterity, stat_constitution, stat_beauty, stat_perception,
// stat_willpower, stat_charisma, skills[0] to skills[15]. A missing variable
// is reported through the Ui (GetVariableOrWarn) and then fails the integer
// conversion (ConversionError); the members stored before it keep their new
// values, the rest their old ones.
void ReadCharacterFile(const std::filesystem::path& file, TestCharacter& character, const Env& env);

}  // namespace quorrin
