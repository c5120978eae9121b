#pragma once
// The read-only registry values the program asks for.
//
// On Windows they are the registry's own: the key is looked for under
// HKEY_LOCAL_MACHINE, then in its 32-bit view, then under HKEY_CURRENT_USER,
// and the first key found that holds the value answers. There is no registry
// file there (RegistryFile() is empty).
//
// Elsewhere the values live in a small ini file: the section is the
// key path as the program writes it, without the leading backslash, and each
// entry is a value name:
//
//   [Software\Halvek\Morvane]
//   installed_to=/home/me/games/morvane/
//
// The file is $QUORRIN_REGISTRY when that is set, otherwise registry.ini in
// the user's configuration folder ($XDG_CONFIG_HOME/quorrin, or
// ~/.config/quorrin).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorrin {

std::filesystem::path RegistryFile();

// Where the values are read from, for the user's eyes: "Registry file: PATH"
// (or "Registry file: none" without a configuration folder), or on Windows
// the registry's own keys.
std::string RegistryPlaceText();

// nullopt when the key does not exist (the file or its section is missing);
// an empty text when the key exists without the value.
std::optional<std::string> ReadRegistryString(std::string_view key, std::string_view value_name);

}  // namespace quorrin
