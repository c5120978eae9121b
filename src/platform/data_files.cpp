#include "platform/data_files.h"

#include <cstdlib>

namespace quorrin {

namespace {

std::filesystem::path RunningProgram() {
  std::error_code error;
  auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program;
}

}  // namespace

std::filesystem::path DataFolder() {
  if (const char* folder = std::getenv("QUORRIN_DATA_DIR"); folder != nullptr && *folder != '\0') {
    return folder;
  }
  auto program = RunningProgram();
  if (program.empty()) return {};
  return program.parent_path().parent_path() / "share" / "quorrin";
}

std::filesystem::path FindDataFile(const std::filesystem::path& program_folder, std::string_view name) {
  std::error_code error;
  auto local = program_folder / name;
  if (std::filesystem::exists(local, error)) return local;
  auto installed = DataFolder() / name;
  if (std::filesystem::exists(installed, error)) return installed;
  return local;
}

}  // namespace quorrin
