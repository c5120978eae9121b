/*
 * Keeps the name index and the longest-name length in step with the variable table.
 */
#include "macro/macro_state.h"

#include <algorithm>

#include "platform/errors.h"

namespace quorrin {

int MacroState::FindSlot(const std::string& name) const {
  auto it = first_slot_.find(name);
  return it == first_slot_.end() ? -1 : it->second;
}

void MacroState::AddVariable(MacroVariable v) {
  if (variable_count() >= kVariableSlots) {
    throw LimitError("Too many variables: a script state holds at most " + std::to_string(kVariableSlots) +
                     " (\"" + v.name + "\" was refused)");
  }
  // An existing entry is left alone, so a duplicate name takes a new slot while lookups keep
  // finding the first. This runs before push_back, while the count still equals the new slot and
  // v.name is not yet moved from.
  first_slot_.try_emplace(v.name, variable_count());
  longest_name_ = std::max(longest_name_, v.name.size());
  variables_.push_back(std::move(v));
}

void MacroState::Reset() {
  variables_.clear();
  first_slot_.clear();
  longest_name_ = 0;
  commands.clear();
  command_count = 0;
  operands.clear();
  operand_count = 0;
  header.clear();
}

}  // namespace quorrin
