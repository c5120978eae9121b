#pragma once
// The two dialogs drawn by tool scripts: the choice of a dialogue inside a
// DAT archive (fileselector.scp) and the choice of a test character file
// (charselect.scp).
//
// Each reads its script into the host's tool_state (emptying it first),
// hands the candidates over as array variables, runs the script and reads
// the choice back. The script is expected to offer the candidates in a list
// box (InitItems, AddListBoxItem, ShowListBox) with `selection` as the
// target; `listboxresult` 1 means the user chose. The result is the text of
// `selection`, or nothing when `listboxresult` is not 1.
//
// Failures: a missing script shows "Cannot find macroscript file '...'!"
// and the previous contents of tool_state run again; errors of the run
// (QuorrinError and derived types) and a script that never defines
// `listboxresult` (its GetVariableOrWarn box, then ConversionError) reach the
// caller; a "Script Error: " is ProgramEnds.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macro/macro_host.h"

namespace quorrin {

// datfiles[0..n-1] := the names (the caller passes the archive's .dlg
// entries, in directory order), datfiles_cnt := n.
std::optional<std::string> RunDialogueSelectorScript(std::string_view script_path,
                                                     const std::vector<std::string>& dialogue_names,
                                                     MacroHost& host);

// Reads the script first and only then asks `list_character_files` for the
// candidates, so a missing script is reported even when there are none; with
// none the script is not run and the result is nothing. chars[k] := the file
// name, charnames[k] := the same without its extension, chars_cnt := n. The
// caller lists the plain names of the .chr files of the program folder and
// reads the chosen file itself.
std::optional<std::string> RunCharacterSelectorScript(
    std::string_view script_path, const std::function<std::vector<std::string>()>& list_character_files,
    MacroHost& host);

// The name without its last extension ("Ann.chr" gives "Ann").
std::string NameWithoutExtension(std::string_view file_name);

}  // namespace quorrin
