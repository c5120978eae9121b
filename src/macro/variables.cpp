/*
 * Looks up, defines and changes the script variables held in a MacroState. Lookups that accept an
 * indexed name first turn it into a plain key, then ask the state for its slot; a negative slot
 * means no such variable. Storing into an existing variable goes through a slot found by the exact
 * name, and a missing one ends the program. Values are converted on the way in: a definition
 * follows its declared type, a later assignment follows the look of the text.
 */
#include "macro/variables.h"

#include <limits>
#include <vector>

#include "platform/errors.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

void ShowParseError(Ui& ui, std::string_view text) {
  ui.ShowMessage(MessageKind::kPlain, "Parse error: " + std::string(text));
}

void EndWithScriptError(Ui& ui, std::string_view text) {
  std::string message = "Script Error: " + std::string(text);
  ui.ShowMessage(MessageKind::kError, message);
  // Callers rely on this throw: RequireVariableSlot would otherwise hand out -1, and
  // DefineVariable would add a variable of unknown type.
  throw ProgramEnds(message);
}

namespace {

// The slot of the variable that the index word `word` names after its own
// index resolution, or -1. The word may hold further "[" (its own index word
// is the text after its first "[", and so on), so the chain is resolved
// from its innermost word outwards, without recursion. A key longer than
// every defined name cannot match and is never built: the work stays linear
// in the word's length.
int IndexWordSlot(std::string_view word, const MacroState& state) {
  std::vector<std::size_t> brackets;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '[') brackets.push_back(i);
  }
  const std::size_t longest = state.LongestName();
  auto find = [&](std::string_view key) {
    return key.size() > longest ? -1 : state.FindSlot(std::string(key));
  };
  // The innermost word holds no "[" and is looked up as it stands.
  std::size_t start = brackets.empty() ? 0 : brackets.back() + 1;
  int slot = find(word.substr(start));
  // Each pass puts the value found so far behind the text up to its bracket. For the word "a[b"
  // with b holding 2, the slot of b is found first, then "a[2" is looked up; the caller has
  // already removed the "]".
  for (std::size_t j = brackets.size(); j-- > 0;) {
    const std::size_t open = brackets[j];
    const bool has_index = open + 1 < word.size();
    start = j == 0 ? 0 : brackets[j - 1] + 1;
    // Without an index, or when the inner word named nothing, the word is tried as written, up to
    // the end of the text.
    if (has_index && slot >= 0) {
      const std::string_view prefix = word.substr(start, open + 1 - start);
      const std::string index = IntToStr(state.variable_at(slot).value.ToInteger());
      slot = prefix.size() + index.size() > longest ? -1 : state.FindSlot(std::string(prefix) + index);
    } else {
      slot = find(word.substr(start));
    }
  }
  return slot;
}

}  // namespace

std::string ResolveVariableName(std::string_view name, const MacroState& state) {
  auto open = name.find('[');
  if (open == std::string_view::npos) return std::string(name);
  std::string_view rest = name.substr(open + 1);
  std::string index_word = ReplaceAll("]", "", rest);
  if (index_word.empty()) return std::string(name);
  const int slot = IndexWordSlot(index_word, state);
  // A literal index usually ends here: in "datfiles[3]" the word "3" names no variable, so the
  // name stays as written.
  if (slot < 0) return std::string(name);
  std::int32_t index = state.variable_at(slot).value.ToInteger();
  // With i holding 3, "datfiles[i]" has the rest "i]", which becomes "3]" and is joined to
  // "datfiles[".
  return std::string(name.substr(0, open + 1)) + ReplaceAll(index_word, IntToStr(index), rest);
}

bool VariableExists(std::string_view name, const MacroState& state) {
  return state.FindSlot(ResolveVariableName(name, state)) >= 0;
}

ScriptValue GetVariableOrWarn(std::string_view name, const MacroState& state) {
  std::string key = ResolveVariableName(name, state);
  int slot = state.FindSlot(key);
  if (slot < 0) {
    // The box shows the resolved key: a missing "a[i]" is reported as "a[3]" when i is 3.
    state.ui().ShowMessage(MessageKind::kPlain, "GetVarData: " + key + " failed!");
    return ScriptValue::Text("");
  }
  return state.variable_at(slot).value;
}

std::string VariableText(std::string_view name, const MacroState& state) {
  int slot = state.FindSlot(ResolveVariableName(name, state));
  return slot < 0 ? std::string() : state.variable_at(slot).value.ToText();
}

int RequireVariableSlot(std::string_view name, const MacroState& state) {
  int slot = state.FindSlot(std::string(name));
  if (slot < 0) EndWithScriptError(state.ui(), "Cannot find variable \"" + std::string(name) + "\"");
  return slot;
}

std::int32_t VariableTypeCode(std::string_view name, const MacroState& state) {
  int slot = state.FindSlot(std::string(name));
  return slot < 0 ? 0 : state.variable_at(slot).type_code;
}

void DefineVariable(std::string_view name, std::string_view type_word, const ScriptValue& value,
                    MacroState& state) {
  if (VariableExists(name, state)) {
    ShowParseError(state.ui(), "Variable \"" + std::string(name) + "\" is already defined!");
  }
  std::string type;
  for (char c : type_word) type += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  MacroVariable added;
  if (type == "int") {
    added.value = ScriptValue::Integer(StrToInt(value.ToText()));
    added.type_code = kTypeInt;
  } else if (type == "float") {
    added.value = ScriptValue::Float(value.IsEmpty() ? StrToFloat("") : value.ToNumber());
    added.type_code = kTypeFloat;
  } else if (type == "char") {
    added.value = value;
    added.type_code = kTypeChar;
  } else if (type == "bool") {
    // Anything that is neither false nor true leaves the variable empty.
    try {
      if (!value.IsEmpty()) added.value = ScriptValue::Integer(value.ToBoolean() ? 1 : 0);
    } catch (const ConversionError&) {
      // The variable is still added, empty but with the integer type code.
      added.value = ScriptValue();
    }
    added.type_code = kTypeInt;
  } else {
    EndWithScriptError(state.ui(), "Unknown variable type \"" + std::string(type_word) + "\"");
  }
  added.name = std::string(name.substr(0, kVariableNameLength));
  state.AddVariable(std::move(added));
}

void SetVariable(std::string_view name, const ScriptValue& value, MacroState& state) {
  std::string text = value.ToText();
  int digits = 0;
  int letters = 0;
  // Signs and other characters count as neither, so "-5" goes to StrToInt and "1.5" to StrToFloat,
  // while "v1.2", with two counted letters, is stored as given.
  for (char c : text) {
    if (c >= '0' && c <= '9') ++digits;
    if (c == '.' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ++letters;
  }
  // Found before any conversion, so a missing name ends the program before a ConversionError can
  // arise.
  int slot = RequireVariableSlot(name, state);
  ScriptValue stored = value;
  if (digits >= 1 && letters == 0) {
    stored = ScriptValue::Integer(StrToInt(text));
  } else if (digits >= 1 && letters == 1) {
    stored = ScriptValue::Float(StrToFloat(text));
  }
  state.variable_at(slot).value = std::move(stored);
}

void IncrementVariable(std::string_view name, MacroState& state) {
  // Added in 64 bits, where 2147483647 + 1 cannot overflow; the result is then refused and the
  // variable keeps its old value.
  std::int64_t next = static_cast<std::int64_t>(StrToInt(GetVariableOrWarn(name, state).ToText())) + 1;
  if (next > std::numeric_limits<std::int32_t>::max()) throw ConversionError::Integer(IntToStr(next));
  int slot = RequireVariableSlot(name, state);
  state.variable_at(slot).value = ScriptValue::Integer(static_cast<std::int32_t>(next));
}

}  // namespace quorrin
