/*
 * Connects the one script record, the vocabulary and the log to files, resolving names through the
 * Env and leaving parsing and writing to other functions.
 */
#include "gamescripts/game_script_library.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "gamescripts/game_script_file.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/numbers.h"

namespace quorrin {

void GameScriptLibrary::Load(std::string_view path) {
  script_.flags = 0;
  std::filesystem::path file = env_->Resolve(path);
  std::error_code error;
  // With an error code this does not throw: a missing path gives false and fails at the open
  // below.
  if (std::filesystem::is_directory(file, error)) {
    throw IoError("Cannot open \"" + PathText(file) + "\": it is a folder");
  }
  // Cleared so that the message cannot quote an error left by an earlier call.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw IoError("Cannot open \"" + PathText(file) + "\"" +
                  (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()));
  }
  ReadGameScript(in, path, script_);
}

void GameScriptLibrary::StartLog(std::string_view folder) {
  log_.Start(env_->Resolve(std::string(folder) + "\\" + std::string(kScriptLogFileName)),
             kScriptLogHeaderName);
}

void GameScriptLibrary::Log(std::string_view script_path, int line_number, std::string_view message) const {
  // The whole entry is built first and appended in one call.
  std::string entry =
      log_.Now() + " (" + PlainFileName(script_path) + ", line " + IntToStr(line_number) + ") ";
  entry += kCrLf;
  entry += message;
  entry += kCrLf;
  log_.Append(entry);
}

void GameScriptLibrary::LoadVocabulary(std::string_view folder) {
  quorrin::LoadOpcodeVocabulary(folder, *env_, vocabulary_);
}

}  // namespace quorrin
