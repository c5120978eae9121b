/*
 * Turns a test character into the text of a .chr file and back, and finds such files in a folder.
 * The text is a list of declarations: saving writes them, and loading passes the file to the macro
 * reader and picks the variables out by name. The names used in CharacterFileText and
 * ReadCharacterFile therefore have to agree. Character names and selections are checked before
 * they become paths.
 */
#include "character/character_file.h"

#include <algorithm>
#include <cstdint>

#include "macro/macro_state.h"
#include "macro/reader.h"
#include "macro/variables.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kExtension = ".chr";

// The name of list entry `index`, or empty text for a value no list holds
// (a hand-written file may bring any number).
template <std::size_t N>
std::string_view NameAt(const std::array<std::string_view, N>& names, std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < N ? names[static_cast<std::size_t>(index)] : "";
}

std::string IntLine(std::string_view name, std::int32_t value) {
  return "int " + std::string(name) + " = " + IntToStr(value) + ";";
}

std::string BoolLine(std::string_view name, bool value) {
  return "bool " + std::string(name) + " = " + (value ? "TRUE" : "FALSE") + ";";
}

// Used for both writing and reading, so the skill names agree on both sides.
std::string SkillName(int k) { return MemberKey(SkillMember(k)); }

bool HasCharacterExtension(std::string_view file_name) {
  // The size test keeps the subtraction from wrapping below zero and also turns down a bare
  // ".chr". "Bob.CHR" passes, as the ending is lowered first.
  return file_name.size() > kExtension.size() &&
         AsciiLower(file_name.substr(file_name.size() - kExtension.size())) == kExtension;
}

}  // namespace

// The name goes between the quotes unescaped; SaveCharacterFile has already refused one that holds
// a quote or a line break. The list names after // are for someone reading the file: loading uses
// the number.
std::string CharacterFileText(const TestCharacter& c) {
  std::vector<std::string> lines = {
      "char charname = \"" + c.name + "\";",
      IntLine("charrace", c.race) + " // " + std::string(NameAt(kRaceNames, c.race)),
      IntLine("armor", c.armor) + " // " + std::string(NameAt(kArmorNames, c.armor)),
      IntLine("gender", c.gender) + " //" + std::string(NameAt(kGenderNames, c.gender)),
      IntLine("money", c.money),
      IntLine("level", c.level),
      IntLine("ma", c.magical_aptitude),
      IntLine("ta", c.tech_aptitude),
      BoolLine("metbefore", c.met_before),
      BoolLine("npcisfollower", c.npc_is_follower),
      IntLine("stat_intelligence", c.stat_intelligence),
      IntLine("stat_charisma", c.stat_charisma),
      IntLine("stat_beauty", c.stat_beauty),
      IntLine("stat_strength", c.stat_strength),
      IntLine("stat_perception", c.stat_perception),
      IntLine("stat_willpower", c.stat_willpower),
      IntLine("stat_dexterity", c.stat_dexterity),
      IntLine("stat_constitution", c.stat_constitution),
  };
  for (int k = 0; k < static_cast<int>(c.skills.size()); ++k) {
    lines.push_back(IntLine(SkillName(k), c.skills[static_cast<std::size_t>(k)]));
  }
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += kCrLf;
  }
  return text;
}

void CheckCharacterName(std::string_view name) {
  if (name.empty()) throw InvalidOperation("The character has no name: type a name before saving it.");
  for (char c : name) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // control characters.
    const bool control = static_cast<unsigned char>(c) < 0x20;
    if (control || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) {
      throw InvalidOperation(
          "The character name \"" + std::string(name) +
          "\" cannot be a file name: it may not hold \\ / : * ? \" < > | or control characters.");
    }
  }
}

std::filesystem::path SaveCharacterFile(const std::filesystem::path& folder, const TestCharacter& character) {
  // Has to come before the path is built: a separator in the name could point outside the folder.
  CheckCharacterName(character.name);
  std::filesystem::path file = folder / (character.name + std::string(kExtension));
  WriteFileAtomically(file, CharacterFileText(character));
  return file;
}

std::vector<std::string> ListCharacterFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code forms do not throw: a folder that cannot be opened gives an empty list, and an
  // error on the way ends the loop with the names found so far.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    std::error_code type_error;
    if (HasCharacterExtension(name) && it->is_regular_file(type_error)) names.push_back(std::move(name));
  }
  // Directory order is unspecified. Sorting goes by byte value, so "Zed.chr" comes before
  // "adam.chr".
  std::sort(names.begin(), names.end());
  return names;
}

std::filesystem::path CharacterFileOf(const std::filesystem::path& folder, std::string_view selection) {
  // Only a bare file name passes: "../Bob.chr", "C:Bob.chr" and an empty selection all end in the
  // throw below.
  const bool plain = !selection.empty() && selection.find_first_of("\\/:") == std::string_view::npos &&
                     selection != "." && selection != "..";
  std::error_code error;
  if (plain && HasCharacterExtension(selection)) {
    std::filesystem::path file = folder / std::string(selection);
    if (std::filesystem::is_regular_file(file, error)) return file;
  }
  throw InvalidOperation("\"" + std::string(selection) +
                         "\" is not a character file (.chr) of the program folder " + PathText(folder) + ".");
}

void ReadCharacterFile(const std::filesystem::path& file, TestCharacter& character, const Env& env) {
  // Each read gets a new state, so no variable of an earlier file can stand in for one this file
  // lacks.
  MacroState state(env.ui());
  ReadMacroFile(file.string(), state, env);
  auto integer = [&state](std::string_view name) {
    // StrToInt throws on a value that is no whole number. Members set before that stay set, so a
    // caller that needs all or nothing passes a copy, as LoadLastCharacter does.
    return StrToInt(GetVariableOrWarn(name, state).ToText());
  };
  character.name = GetVariableOrWarn("charname", state).ToText();
  character.money = integer("money");
  character.race = integer("charrace");
  character.gender = integer("gender");
  character.level = integer("level");
  character.magical_aptitude = integer("ma");
  character.tech_aptitude = integer("ta");
  character.stat_intelligence = integer("stat_intelligence");
  character.stat_strength = integer("stat_strength");
  character.stat_dexterity = integer("stat_dexterity");
  character.stat_constitution = integer("stat_constitution");
  character.stat_beauty = integer("stat_beauty");
  character.stat_perception = integer("stat_perception");
  character.stat_willpower = integer("stat_willpower");
  character.stat_charisma = integer("stat_charisma");
  for (int k = 0; k < static_cast<int>(character.skills.size()); ++k) {
    character.skills[static_cast<std::size_t>(k)] = integer(SkillName(k));
  }
}

}  // namespace quorrin
