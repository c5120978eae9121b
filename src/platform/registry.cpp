#include "platform/registry.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include "platform/wide_text.h"
#else
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#endif

namespace quorrin {

#ifdef _WIN32

std::filesystem::path RegistryFile() { return {}; }

std::string RegistryPlaceText() {
  return "Registry: HKEY_LOCAL_MACHINE (also its 32-bit view), then HKEY_CURRENT_USER";
}

namespace {

// The value of an open key; a missing value or one that is not text reads
// as empty text.
std::string ValueOf(HKEY key, const std::wstring& value_name) {
  DWORD bytes = 0;
  constexpr DWORD kText = RRF_RT_REG_SZ;
  if (RegGetValueW(key, nullptr, value_name.c_str(), kText, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
    return {};
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (RegGetValueW(key, nullptr, value_name.c_str(), kText, nullptr, value.data(), &bytes) != ERROR_SUCCESS)
    return {};
  value.resize(wcsnlen(value.c_str(), value.size()));
  return Utf8FromWide(value);
}

}  // namespace

std::optional<std::string> ReadRegistryString(std::string_view key, std::string_view value_name) {
  while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
  const std::wstring path = WideFromUtf8(key);
  const std::wstring name = WideFromUtf8(value_name);
  // An installer of the 32-bit game writes the machine's key in its 32-bit
  // view; one without rights to the machine's keys writes the user's.
  struct Place {
    HKEY root;
    REGSAM view;
  };
  const Place kPlaces[] = {
      {HKEY_LOCAL_MACHINE, 0}, {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY}, {HKEY_CURRENT_USER, 0}};
  std::optional<std::string> found;
  for (const Place& place : kPlaces) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(place.root, path.c_str(), 0, KEY_QUERY_VALUE | place.view, &opened) != ERROR_SUCCESS)
      continue;
    found = ValueOf(opened, name);
    RegCloseKey(opened);
    if (!found->empty()) break;  // a key without the value does not hide one that has it
  }
  return found;
}

#else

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

std::string RegistryPlaceText() {
  const std::filesystem::path file = RegistryFile();
  return "Registry file: " + (file.empty() ? std::string("none (no configuration folder)") : PathText(file));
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

#endif

}  // namespace quorrin
