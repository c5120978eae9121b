#pragma once
// Names as the program writes them ("..\scr\00123.scr", "messages.scp") turned
// into paths of this file system.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/letter_case.h"

namespace quorrin {

// Backslashes become separators; a relative name is taken from `base`. Game
// files made on Windows differ in letter case from what the program asks for,
// so a component that is missing under its exact name is replaced by an entry
// of the same folder whose name matches without regard to case (the first in
// name order). The result need not exist.
std::filesystem::path ResolvePath(const std::filesystem::path& base, std::string_view name);

// A name as the user is shown it: its backslashes and slashes both written
// as this system's separator ("game\semes" reads "game/semes" on Linux).
std::string ShownPath(std::string_view name);

// The last component of a name, after the last backslash or slash.
std::string PlainFileName(std::string_view name);

// The program folder of the programs without a window when none is given:
// on Windows %LOCALAPPDATA%\Quorrin; elsewhere $XDG_STATE_HOME/quorrin, else
// ~/.local/state/quorrin; else one in the temporary folder. Not created here.
std::filesystem::path DefaultProgramFolder();

}  // namespace quorrin
