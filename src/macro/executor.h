#pragma once
// Running a script: the commands a reading compiled into a state.
//
// RunMacroCommands runs commands 0 to command_count - 1 of `state` with one
// program counter and one LoopState (loops do not nest: a for met while a
// loop is active replaces it). Host function calls act on the host's
// tool_state, so a script that calls them is run on that state. The
// variables the run changes stay in `state` for the host to read.
//
// Errors:
//   assignment                 any error ends the program: "Script Error:
//                              Exception : \"<message>\"" (ProgramEnds)
//   if, for, host calls,       errors leave RunMacroCommands as exceptions
//   file and format errors     (QuorrinError and derived types)
//   a "Script Error: "         ProgramEnds, as everywhere
// The run's text file is closed however the run ends.

#include "macro/macro_host.h"
#include "macro/macro_state.h"

namespace quorrin {

void RunMacroCommands(MacroState& state, MacroHost& host);

}  // namespace quorrin
