/*
 * Splits field text into items and puts each into words, guarding the wording of each item
 * separately so that one unreadable item becomes a text of its own and the others keep their
 * meanings.
 */
#include "analysis/item_meaning.h"

#include <exception>

#include "engine/dialogue_rules.h"

namespace quorrin {

namespace {

template <typename Meaning>
std::string Guarded(Meaning meaning) {
  try {
    return meaning();
  } catch (const std::exception& error) {
    return std::string("unreadable: ") + error.what();
  }
}

}  // namespace

std::string ItemMeaning(FieldKind kind, std::string_view item) {
  if (kind == FieldKind::kAction) {
    const std::vector<ActionItem> items = ActionItems(item);
    if (items.empty()) return "nothing (an empty item)";
    // Only the first item is worded, even when the text holds several.
    return Guarded([&] { return ActionWords(items.front()); });
  }
  const std::vector<std::string> items = ConditionItems(item);
  // Text without a condition item is worded as an empty item, under the same guard.
  return Guarded([&] { return ConditionItemWords(items.empty() ? std::string() : items.front()); });
}

std::vector<FieldItem> FieldItemMeanings(FieldKind kind, std::string_view field) {
  std::vector<FieldItem> result;
  if (kind == FieldKind::kAction) {
    for (const ActionItem& item : ActionItems(field)) {
      result.push_back({ActionItemText(item), Guarded([&] { return ActionWords(item); })});
    }
    return result;
  }
  for (const std::string& item : ConditionItems(field)) {
    result.push_back({item, Guarded([&] { return ConditionItemWords(item); })});
  }
  return result;
}

}  // namespace quorrin
