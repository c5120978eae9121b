#pragma once
// Small file helpers shared by the readers and writers of the program.

#include <filesystem>
#include <string>
#include <string_view>

namespace quorrin {

// The whole file as bytes. Throws IoError naming the file.
std::string ReadWholeFile(const std::filesystem::path& file);

// Writes `bytes` to a temporary file beside `file` and renames it into
// place, so that a failure never leaves half a file. Throws IoError.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Appends `bytes` to `file`, creating it when missing. Throws IoError.
void AppendToFile(const std::filesystem::path& file, std::string_view bytes);

// Creates or empties `file` and writes `bytes`. Throws IoError.
void WriteFile(const std::filesystem::path& file, std::string_view bytes);

// A path as text for messages and logs (bytes as the file system holds them).
std::string PathText(const std::filesystem::path& path);

}  // namespace quorrin
