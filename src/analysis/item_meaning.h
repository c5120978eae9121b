#pragma once
// What the items of condition and action fields mean, in words a writer
// reads without the code table: "gf 12 1" as a condition is "Global Flag 12
// equals 1", as an action "set Global Flag 12 to 1". The numbers are those
// the item writes ("sk 12 2" is "Repair above 2"), the subjects are named as
// the blocked options and the analyses name them (SubjectWords), and what a
// condition read now is said as those say it ("Global Flag 12 is 0").
//
// Nothing here needs a window: the desktop's tracer annotates its lines with
// it, and an editor's hover can describe an item with it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/test_character.h"
#include "engine/world_variables.h"

namespace quorrin {

enum class FieldKind { kCondition, kAction };

// The meaning of one item of a condition or an action field, the item as
// written in the field ("gf12 1" reads as "gf 12 1", as the walk reads it).
// Items the walk ignores say so ("'xy' is not a condition code: not
// checked"); items it cannot read begin with "unreadable: " and the reason
// ("unreadable: 'x' is not a valid integer value").
std::string ItemMeaning(FieldKind kind, std::string_view item);

// One item of a field as the walk reads it ("gf 12 1") and its meaning.
struct FieldItem {
  std::string item;
  std::string meaning;
};
// The items of a field (at most the walk's 20), each with its meaning.
std::vector<FieldItem> FieldItemMeanings(FieldKind kind, std::string_view field);

// Whether a condition item holds for the test state now, and what it read,
// in the words of RequirementWords: "Global Flag 12 is 0", "money is 400".
// `holds` is empty when the walk does not count the item (pa, rp, codes it
// does not know; `read` is empty then), cannot read it, or finds no row for
// it (`read` says which). Nothing is shown and nothing changes: unlike the
// walk, a missing row gives no box.
struct ConditionItemState {
  std::optional<bool> holds;
  std::string read;
};
ConditionItemState ConditionItemNow(std::string_view item, const TestCharacter& character,
                                    const WorldVariables& vars);

// The tracer's lines told in words. After "(Line i) Condition: <field> ==
// TRUE [m/n]" (or FALSE) comes one line per item of the field, indented by
// four blanks: the item, its meaning and whether it holds now, "    gf 12 1:
// Global Flag 12 equals 1: FALSE (Global Flag 12 is 0)"; items the walk
// does not count have no TRUE or FALSE. After "(Line n) Action: <field>"
// comes one line per item with its meaning. Any other line has none. The
// walk writes a condition line right after it evaluated the field, so read
// at that moment the state is the one the field was evaluated in.
std::vector<std::string> TraceLineNotes(std::string_view line, const TestCharacter& character,
                                        const WorldVariables& vars);

// Whether a tracer line is an extended trace's "Param k/n: "item"" line.
bool IsParamTraceLine(std::string_view line);

}  // namespace quorrin
