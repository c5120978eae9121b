#pragma once
// What the items of condition and action fields mean, in words a writer
// reads without the code table: "gf 12 1" as a condition is "Global Flag 12
// equals 1", as an action "set Global Flag 12 to 1". The words are the rules
// module's (ConditionItemWords, ActionWords); what this adds is the item as
// the walk reads it out of a field, and a word for what it cannot read.

#include <string>
#include <string_view>
#include <vector>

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
// The items of a field (at most the walk's kMaxFieldItems), each with its meaning.
std::vector<FieldItem> FieldItemMeanings(FieldKind kind, std::string_view field);

}  // namespace quorrin
