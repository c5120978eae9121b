#pragma once
// Reading a macro script into an interpreter state.
//
// ReadMacroFile empties the state, cuts the file into tokens and makes one
// statement pass over them. Declarations take effect during the pass; every
// other statement becomes a command for RunMacroCommands. What goes wrong is
// shown through the state's Ui and never reaches the caller, with two
// exceptions: a file that exists but cannot be opened (IoError), and a
// "Script Error: " (ProgramEnds).
//
//   missing file        "Cannot find macroscript file '<path>'!"; state untouched
//   error while reading "ERROR loading <path>" CR LF <message>; reading stops,
//                       what was built stays
//   parse errors        "Parse error: ..."; the pass goes on

#include <string>
#include <string_view>
#include <vector>

#include "macro/macro_state.h"
#include "platform/env.h"

namespace quorrin {

// `path` is a name as the program writes it, resolved against the working
// folder of `env`.
void ReadMacroFile(std::string_view path, MacroState& state, const Env& env);

// The same from text in memory; `display_name` stands for the path in messages.
void ReadMacroText(std::string_view text, std::string_view display_name, MacroState& state);

// The statement pass alone. Errors are not caught here.
void CompileTokens(const std::vector<std::string>& tokens, MacroState& state);

// When `actual` differs from `expected`: "Parse error: " + context +
// " - but '" + actual + "' found.".
void ExpectToken(std::string_view actual, std::string_view expected, std::string_view context, Ui& ui);

// `expected` holds two words separated by "/" ("to/downto").
void ExpectOneOf(std::string_view actual, std::string_view expected, Ui& ui);

}  // namespace quorrin
