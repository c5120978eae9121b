#pragma once
// Whether the speech archive holds the samples of a dialogue's voiced lines,
// for check --reach, voices and the language server.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/dialogue_graph.h"
#include "archive/dat_directory.h"
#include "archive/dat_library.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/ui.h"

namespace quorrin {

// The speech folder of the dialogue's script ("sound\speech\01234"), or
// none when the dialogue does not speak (no script, or a script number of
// 1000 or less).
std::optional<std::string> SpeechFolderOf(const DialogueSource& source);
// Whether any NPC line names a speech sample.
bool HasVoicedLines(const DialogueSource& source);
// Voiced NPC lines whose sample (the "_m.mp3" every variant falls back to)
// the speech archive lacks.
std::vector<DialogueFinding> MissingSpeechFindings(const DialogueSource& source, const std::string& folder,
                                                   const DatArchive& speech_archive);

// The directory of the speech archive, read once from the cache morvane.inf
// in the program folder as the desktop program reads it at start-up. The
// program folder is asked for when the directory is first needed (it may
// throw IoError then); an empty game folder means the registry's.
class SpeechArchiveCheck {
 public:
  SpeechArchiveCheck(Ui& ui, const Clock& clock, std::function<std::filesystem::path()> program_folder,
                     std::string game_folder);
  ~SpeechArchiveCheck();

  // The voiced lines of the dialogue whose samples the archive lacks; what
  // could not be checked goes to `notes`.
  std::vector<DialogueFinding> Check(const DialogueSource& source, std::vector<std::string>& notes);
  // The archive's directory, or nullptr with the reason.
  const DatArchive* Archive(std::string& why_not);

 private:
  Ui& ui_;
  const Clock& clock_;
  std::function<std::filesystem::path()> program_folder_;
  std::string game_folder_;
  bool tried_ = false;
  std::string failure_;
  std::unique_ptr<Env> env_;
  std::unique_ptr<DatLibrary> dat_library_;
  DatArchive archive_;
};

}  // namespace quorrin
