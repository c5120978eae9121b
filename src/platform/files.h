#pragma once
// Small file helpers shared by the readers and writers of the program.

#include <cstdint>
#include <cstdio>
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

// A path as text for messages, logs and the program's own settings, and
// back. The text is UTF-8: on Linux the bytes the file system holds, on
// Windows the UTF-8 form of the wide name, so every name, whatever its
// letters, survives the way there and back.
std::string PathText(const std::filesystem::path& path);
// The same with forward slashes on every system, for names shown the same
// way everywhere (a relative name in a report).
std::string GenericPathText(const std::filesystem::path& path);
std::filesystem::path PathFromText(std::string_view text);

// std::fopen for any file name (on Windows through the wide-character call,
// so names outside the ANSI code page open too). nullptr and errno on failure.
std::FILE* OpenCFile(const std::filesystem::path& file, const char* mode);
// Moves to a byte offset from the start, past 2 GiB too. False on failure.
bool SeekCFile(std::FILE* file, std::int64_t offset);

}  // namespace quorrin
