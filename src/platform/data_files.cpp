/*
 * Finds the program's data files by trying the program folder first and the installed data folder
 * second. The installed folder comes from the environment variable or, failing that, from the
 * location of the running executable.
 */
#include "platform/data_files.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorrin {

namespace {

std::filesystem::path RunningProgram() {
#ifdef _WIN32
  // The module's own file name; a path longer than the buffer gives none.
  std::wstring buffer(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0 || length >= buffer.size()) return {};
  buffer.resize(length);
  return std::filesystem::path(buffer);
#else
  std::error_code error;
  auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program;
#endif
}

}  // namespace

std::filesystem::path DataFolder() {
  if (const char* folder = std::getenv("QUORRIN_DATA_DIR"); folder != nullptr && *folder != '\0') {
    return folder;
  }
  auto program = RunningProgram();
  if (program.empty()) return {};
  // The first step drops the file name, the second its folder: /usr/bin/quorrin leads to
  // /usr/share/quorrin.
  return program.parent_path().parent_path() / "share" / "quorrin";
}

std::filesystem::path FindDataFile(const std::filesystem::path& program_folder, std::string_view name) {
  std::error_code error;
  auto local = program_folder / name;
  // With the error_code form, a path that cannot be examined counts as absent instead of throwing.
  if (std::filesystem::exists(local, error)) return local;
  auto installed = DataFolder() / name;
  if (std::filesystem::exists(installed, error)) return installed;
  // Neither copy was found, so the returned path need not exist.
  return local;
}

}  // namespace quorrin
