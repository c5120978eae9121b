#pragma once
// The game script library: the one loaded game script, the opcode vocabulary
// and the script event log SCRLog.log.
//
// One GameScriptLibrary lives for the whole run (the session owns it); it starts with an
// empty script (no lines, zero flags and counters) and empty vocabulary
// tables. Names of files and folders are written as the program writes them
// and resolve against the working folder of the Env at the time of the call.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gamescripts/game_script.h"
#include "gamescripts/statement_text.h"
#include "gamescripts/vocabulary.h"
#include "platform/env.h"
#include "platform/event_log.h"

namespace quorrin {

inline constexpr std::string_view kScriptLogHeaderName = "MorSCRLib";
inline constexpr std::string_view kScriptLogFileName = "SCRLog.log";

class GameScriptLibrary {
 public:
  explicit GameScriptLibrary(Env& env) : env_(&env), log_(env.clock()) {}
  GameScriptLibrary(const GameScriptLibrary&) = delete;
  GameScriptLibrary& operator=(const GameScriptLibrary&) = delete;

  const GameScript& script() const { return script_; }
  GameScript& script() { return script_; }
  const OpcodeVocabulary& vocabulary() const { return vocabulary_; }

  // Loads the .scr file at `path` into the script record (ReadGameScript tells what
  // the record holds after a failure). flags is 0 even when the file
  // cannot be opened. Throws IoError or LimitError.
  void Load(std::string_view path);

  // Creates (or empties) `folder`\SCRLog.log and writes its header; later
  // entries go there. Throws IoError.
  void StartLog(std::string_view folder);
  // Appends one entry: the date and time, " (", the plain file name of
  // `script_path`, ", line ", `line_number` and ") " on one line, `message`
  // on the next. Nothing is kept before StartLog. Throws IoError.
  void Log(std::string_view script_path, int line_number, std::string_view message) const;
  const EventLog& log() const { return log_; }

  // Fills the vocabulary tables from `folder`\semes (see the free function).
  void LoadVocabulary(std::string_view folder);

  std::string Template(int opcode, std::string_view statement_kind) const {
    return vocabulary_.Template(opcode, statement_kind);
  }
  std::string StatementText(const ScriptStatement& statement, std::string_view text,
                            std::string_view statement_kind) const {
    return quorrin::StatementText(vocabulary_, statement, text, statement_kind);
  }
  // The flags of the loaded script as text.
  std::string FlagsText() const { return quorrin::ScriptFlagsText(script_.flags); }
  // The texts of one line of the loaded script, as the script execution
  // window shows them.
  std::vector<std::string> LineTexts(int line, MissingTemplate missing = MissingTemplate::kEmpty) const {
    return quorrin::ScriptLineTexts(vocabulary_, script_, line, missing);
  }

 private:
  Env* env_;
  EventLog log_;
  GameScript script_;
  OpcodeVocabulary vocabulary_;
};

}  // namespace quorrin
