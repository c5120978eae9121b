#include "engine/test_character.h"

namespace quorrin {

std::int32_t* StatByIndex(TestCharacter& c, int index) {
  switch (index) {
    case 0:
      return &c.stat_strength;
    case 1:
      return &c.stat_dexterity;
    case 2:
      return &c.stat_constitution;
    case 3:
      return &c.stat_beauty;
    case 4:
      return &c.stat_intelligence;
    case 5:
      return &c.stat_perception;
    case 6:
      return &c.stat_willpower;
    case 7:
      return &c.stat_charisma;
    default:
      return nullptr;
  }
}

}  // namespace quorrin
