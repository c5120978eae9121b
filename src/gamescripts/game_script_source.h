#pragma once
// A readable text form of game scripts, compiled into a script record with
// CompileGameScriptSource and written as a .scr file with WriteGameScriptFile. Tests and
// the demo module keep their scripts in it.
//
//   # a comment; blank lines are ignored
//   desc The ferryman's script          description (at most 40 bytes)
//   flags 3                             flags
//   counters 0 5 0 0                    the four local counters
//   localflags 5                        the local flags word
//   line if 10 | then 4 n20 | else 4 n10
//   line then 3 n2
//
// Each "line" is one script line: an optional "if" condition, a "then" action
// (opcode 0 when left out) and an optional "else" action, separated by "|".
// A statement is its opcode followed by its operands in template order:
//   n5 a number          c1 a counter        gv12 a global variable
//   l3 a local           gf7 a global flag   pv40@2 a PC variable of focus 2
//   pf7@1 a PC flag      o7 an object of focus word 7 (o5:3 with value 3)

#include <string_view>

#include "gamescripts/game_script.h"

namespace quorrin {

// Throws LimitError (naming the source line) for anything it cannot read.
GameScript CompileGameScriptSource(std::string_view source);

}  // namespace quorrin
