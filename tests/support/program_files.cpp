/*
 * Finds the golden walks' sources from QUORRIN_TESTS_DIR and copies them byte for byte through
 * TempFolder, so a test works on copies of its own.
 */
#include "support/program_files.h"

namespace quorrin::testing {

std::filesystem::path TestsFolder() { return QUORRIN_TESTS_DIR; }

std::filesystem::path WalksFolder() { return TestsFolder() / "engine" / "walks"; }

std::filesystem::path WriteProgramFiles(const TempFolder& folder, const std::string& program,
                                        const std::string& extra) {
  for (const char* file : {"action.mes", "condition.mes", "focus.mes", "value.mes"}) {
    folder.Write(program + "/semes/" + file, TempFolder::ReadFile(WalksFolder() / "semes" / file));
  }
  // `extra` follows the copied text directly, with no line break put between them.
  return folder.Write("messages.scp", TempFolder::ReadFile(WalksFolder() / "messages.scp") + extra);
}

}  // namespace quorrin::testing
