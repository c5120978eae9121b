#include "platform/registry.h"

#include <cstdlib>

#include "platform/errors.h"
#include "platform/ini_file.h"

namespace quorrin {

std::filesystem::path RegistryFile() {
  if (const char* file = std::getenv("QUORRIN_REGISTRY"); file != nullptr && *file != '\0') {
    return file;
  }
  std::filesystem::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    config = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  return config / "quorrin" / "registry.ini";
}

std::optional<std::string> ReadRegistryString(std::string_view key, std::string_view value_name) {
  while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
  std::filesystem::path file = RegistryFile();
  if (file.empty()) return std::nullopt;
  IniFile ini;
  try {
    ini = IniFile::Load(file);
  } catch (const IoError&) {
    return std::nullopt;  // a key that cannot be read is a key that cannot be opened
  }
  if (!ini.HasSection(key)) return std::nullopt;
  return ini.Read(key, value_name, "");
}

}  // namespace quorrin
