#pragma once
// The output, format and file statements of a run: print, printf, sprintf,
// fprint, fprintf, fopen, fclose and input.
//
// Each RunMacroCommands call has its own MacroRun: the text file (`text_file`)
// and the mode word of its most recent fopen (`file_mode`, upper case; fclose
// leaves it). The binary file belongs to the host and outlives the run.
//
// How each statement fails:
//   print                   any error: the box "ERROR!", the run goes on
//   fprint, fprintf         after fopen with reset: "Script Error: Cannot write
//                           to file in read mode!" (ProgramEnds)
//   fopen, unknown mode     "Script Error: Script runtime error: Unknown
//                           filemode \"<mode>\"" (ProgramEnds)
//   input, unstorable line  "Script Error: Invalid integer / string value!"
//   files that cannot be opened, written or closed, no file open, no line
//   to read                 IoError, leaving the run
//   a placeholder that does not fit its value   FormatError, leaving the run

#include <fstream>
#include <string>

#include "macro/macro_command.h"
#include "macro/macro_host.h"
#include "macro/macro_state.h"

namespace quorrin {

struct MacroRun {
  MacroRun(MacroState& run_state, MacroHost& run_host) : state(run_state), host(run_host) {}

  MacroState& state;
  MacroHost& host;
  std::fstream text_file;
  std::string text_file_name;  // as the script wrote it, for messages
  std::string file_mode;
};

// Runs the command when it is one of the eight statements and returns true;
// returns false for any other kind.
bool RunOutputStatement(const MacroCommand& statement, MacroRun& run);

}  // namespace quorrin
