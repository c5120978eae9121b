#pragma once
// The files a test needs to start a session: the opcode vocabulary and the
// messages of the golden walks (tests/engine/walks), copied into a
// temporary folder.

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace quorrin::testing {

std::filesystem::path TestsFolder();
std::filesystem::path WalksFolder();

// Writes the vocabulary into `program`/semes and messages.scp (plus `extra`
// declarations) into the temporary folder itself; answers that messages.scp.
std::filesystem::path WriteProgramFiles(const TempFolder& folder, const std::string& program = "program",
                                        const std::string& extra = "");

}  // namespace quorrin::testing
