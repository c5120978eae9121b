#pragma once
// The variable operations of the macro-script language, used by the reader,
// the runner and every host. All take the state last.
//
// Names are compared byte by byte, case included. A name may carry one index
// in square brackets: when the index word names a variable, the word is
// replaced by that variable's integer value (datfiles[i] with i = 3 reads
// datfiles[3]); otherwise the name is looked up as written. This index
// resolution applies to VariableExists, GetVariableOrWarn and VariableText only.

#include <cstdint>
#include <string>
#include <string_view>

#include "macro/macro_state.h"

namespace quorrin {

// Adds a variable. type_word is int, char, bool or float in any case: int
// reads a whole number from the value's text form, float takes its number
// form, char keeps it unchanged, bool gives 0, 1 or stays empty. The name is
// cut to 56 characters. A name already defined gets the "already defined"
// parse error and is added all the same (the first one stays the one found).
// Throws ConversionError for a value that does not fit the type, LimitError
// when the state is full; an unknown type word ends the program (EndWithScriptError).
void DefineVariable(std::string_view name, std::string_view type_word, const ScriptValue& value,
                    MacroState& state);

bool VariableExists(std::string_view name, const MacroState& state);

// A copy of the value; for a missing name the box "GetVarData: <key> failed!"
// and the empty text.
ScriptValue GetVariableOrWarn(std::string_view name, const MacroState& state);

// The text form of the value, or the empty text (and no box) when missing.
std::string VariableText(std::string_view name, const MacroState& state);

// The slot of the variable named exactly `name`; a missing name ends the
// program with "Cannot find variable \"<name>\"".
int RequireVariableSlot(std::string_view name, const MacroState& state);

// The type code of the variable named exactly `name`, or 0.
std::int32_t VariableTypeCode(std::string_view name, const MacroState& state);

// Stores a value typed by its text form: digits and no letters or "." give an
// integer, digits and one letter or "." give a float, anything else keeps the
// value's own kind. The variable keeps its type code.
void SetVariable(std::string_view name, const ScriptValue& value, MacroState& state);

// Adds one to a variable whose text form is a whole number.
void IncrementVariable(std::string_view name, MacroState& state);

// The name after index resolution.
std::string ResolveVariableName(std::string_view name, const MacroState& state);

// "Parse error: " + text in a message box; the caller goes on.
void ShowParseError(Ui& ui, std::string_view text);

// "Script Error: " + text in an error box, then the program ends: throws
// ProgramEnds.
[[noreturn]] void EndWithScriptError(Ui& ui, std::string_view text);

}  // namespace quorrin
