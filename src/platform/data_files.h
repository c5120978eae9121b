#pragma once
// Where the program's own files (messages.scp, the tool scripts) are found.
//
// A copy in the program folder wins, so a user can adapt the texts; otherwise
// the installed copy is used: $QUORRIN_DATA_DIR when set, else
// ../share/quorrin beside the running program (the same layout in the build
// tree and after `cmake --install`).

#include <filesystem>
#include <string_view>

namespace quorrin {

std::filesystem::path DataFolder();

std::filesystem::path FindDataFile(const std::filesystem::path& program_folder, std::string_view name);

}  // namespace quorrin
