#pragma once
// The game script library: the one loaded game script, the opcode vocabulary
// and the script event log SCRLog.log.
//
// One ScrLib lives for the whole run (the session owns it); it starts with an
// empty script (no lines, zero flags and counters) and empty vocabulary
// tables. Names of files and folders are written as the program writes them
// and resolve against the working folder of the Env at the time of the call.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"
#include "platform/event_log.h"
#include "gamescripts/game_script.h"
#include "gamescripts/statement_text.h"
#include "gamescripts/vocabulary.h"

namespace quorrin {

inline constexpr std::string_view kScrLogLibraryName = "MorSCRLib";
inline constexpr std::string_view kScrLogFileName = "SCRLog.log";

class ScrLib {
 public:
  explicit ScrLib(Env& env) : env_(&env), log_(env.clock()) {}
  ScrLib(const ScrLib&) = delete;
  ScrLib& operator=(const ScrLib&) = delete;

  const scriptrec& script() const { return script_; }
  scriptrec& script() { return script_; }
  const ScrVocabulary& vocabulary() const { return vocabulary_; }

  // Loads the .scr file at `path` into the script record (ScrRead tells what
  // the record holds after a failure). script_flags is 0 even when the file
  // cannot be opened. Throws IoError or LimitError.
  void ScrLoad(std::string_view path);

  // Creates (or empties) `folder`\SCRLog.log and writes its header; later
  // entries go there. Throws IoError.
  void ScrLogStart(std::string_view folder);
  // Appends one entry: the date and time, " (", the plain file name of
  // `script_path`, ", line ", `line_number` and ") " on one line, `message`
  // on the next. Nothing is kept before ScrLogStart. Throws IoError.
  void ScrLogWrite(std::string_view script_path, int line_number, std::string_view message) const;
  const EventLog& log() const { return log_; }

  // Fills the vocabulary tables from `folder`\semes (see the free function).
  void ScrLoadVocabulary(std::string_view folder);

  std::string ScrTemplate(int opcode, std::string_view statement_kind) const {
    return vocabulary_.ScrTemplate(opcode, statement_kind);
  }
  std::string ScrStatementText(const ScriptStatement& statement, std::string_view text,
                               std::string_view statement_kind) const {
    return quorrin::ScrStatementText(vocabulary_, statement, text, statement_kind);
  }
  // The flags of the loaded script as text.
  std::string ScrFlagsText() const { return quorrin::ScrFlagsText(script_.script_flags); }
  // The texts of one line of the loaded script, as the script execution
  // window shows them.
  std::vector<std::string> ScrLineTexts(int line, MissingTemplate missing = MissingTemplate::kEmpty) const {
    return quorrin::ScrLineTexts(vocabulary_, script_, line, missing);
  }

 private:
  Env* env_;
  EventLog log_;
  scriptrec script_;
  ScrVocabulary vocabulary_;
};

}  // namespace quorrin
