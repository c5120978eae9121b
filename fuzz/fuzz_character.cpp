// The character-file reader: the input is read as a .chr file. A character
// read whole is saved again: the file must land in the work folder (or the
// name be refused), and reading it back must give the same members.

#include <string>

#include "character/character_file.h"
#include "fuzz_support.h"
#include "platform/errors.h"

using namespace quorrin;

namespace {

// The members a character file brings back (armor and the two flags are
// written but not read).
bool SameReadMembers(const TestCharacter& a, const TestCharacter& b) {
  return a.name == b.name && a.money == b.money && a.race == b.race && a.gender == b.gender &&
         a.level == b.level && a.magical_aptitude == b.magical_aptitude &&
         a.tech_aptitude == b.tech_aptitude && a.stat_intelligence == b.stat_intelligence &&
         a.stat_strength == b.stat_strength && a.stat_dexterity == b.stat_dexterity &&
         a.stat_constitution == b.stat_constitution && a.stat_beauty == b.stat_beauty &&
         a.stat_perception == b.stat_perception && a.stat_willpower == b.stat_willpower &&
         a.stat_charisma == b.stat_charisma && a.skills == b.skills;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::World& world = fuzz::TheWorld();
  world.Begin();
  const auto file = world.folder.Write("fuzz.chr", fuzz::AsText(data, size));
  TestCharacter character;
  try {
    ReadCharacterFile(file, character, world.env);
  } catch (const QuorrinError&) {
    return 0;
  } catch (const ProgramEnds&) {
    return 0;  // a "Script Error:" while the file is read, such as input of an undeclared variable
  }
  std::filesystem::path saved;
  try {
    saved = SaveCharacterFile(world.folder.path(), character);
  } catch (const InvalidOperation&) {
    return 0;  // a name that cannot be a file name
  }
  world.folder.ExpectInside(saved, "a character file");
  TestCharacter again;
  try {
    ReadCharacterFile(saved, again, world.env);
  } catch (const QuorrinError& error) {
    fuzz::Fail(std::string("a saved character does not read back: ") + error.what());
  }
  if (!SameReadMembers(character, again)) fuzz::Fail("a saved character reads back different");
  return 0;
}
