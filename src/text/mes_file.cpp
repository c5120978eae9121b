/*
 * Counts the entries of a message file or fetches the text of one. Both ways resolve the name,
 * check that the file is there, split its bytes into lines and accept a line that the braces cut
 * into two words. Only the lookup removes comments first, so the two can differ on a line that has
 * one.
 */
#include "text/mes_file.h"

#include <filesystem>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

// False (after the missing-file box) when no file is at `file`.
bool CheckExists(const std::filesystem::path& file, std::string_view path, const Env& env) {
  // With an error code the check does not throw; a path that cannot be examined counts as missing.
  std::error_code error;
  if (std::filesystem::is_regular_file(file, error)) return true;
  env.ui().ShowMessage(MessageKind::kError, "Couldn't find \"" + ShownPath(path) + "\"\n\r" +
                                                "I was looking for it in " + env.WorkingFolderText());
  return false;
}

// The file's lines: LF ends a line, every CR is dropped (a CR LF pair ends
// the line at its LF).
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::string bytes = ReadWholeFile(file);
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes) {
    if (c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  // A last line without an LF is kept too.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

int CountMesFileEntries(std::string_view path, const Env& env) {
  auto file = env.Resolve(path);
  if (!CheckExists(file, path, env)) return 0;
  int count = 0;
  for (const auto& line : ReadLines(file)) {
    if (WordCount(line, kBraces) == 2) ++count;
  }
  return count;
}

std::string ReadMesFileEntry(int n, std::string_view path, const Env& env) {
  auto file = env.Resolve(path);
  if (!CheckExists(file, path, env)) {
    throw IoError("File not found: \"" + std::string(path) + "\"");
  }
  for (auto line : ReadLines(file)) {
    if (auto comment = line.find("//"); comment != std::string::npos) {
      line.resize(comment);
      // The longest run goes first; in the opposite order, two blanks would leave one. A blank
      // left after the last brace would count as a third word and hide the entry.
      line = ReplaceAll("}   ", "}", line);
      line = ReplaceAll("}  ", "}", line);
      line = ReplaceAll("} ", "}", line);
    }
    if (WordCount(line, kBraces) != 2) continue;
    if (StrToInt(ExtractWord(1, line, kBraces)) == n) return ExtractWord(2, line, kBraces);
  }
  return {};
}

}  // namespace quorrin
