#pragma once
// What check --reach, path and graph share: reading a dialogue with its
// script for the static analyses, and the speech archive for the voiced
// line check.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/dialogue_graph.h"
#include "analysis/walk_replay.h"
#include "archive/dat_library.h"
#include "cli/context.h"
#include "engine/dialogue_library.h"

namespace quorrin {

// The dialogue library as the desktop program starts it: messages.scp of the
// program folder (or the installed one), debuglog.log in the program folder.
void StartDialogueLibrary(CliContext& context, DialogueLibrary& dlg);

// Loads `file` (as the user named it) into `dlg` and reads its script.
// Reports a file that cannot be read on standard error and answers nothing.
std::optional<DialogueGraph> LoadDialogueGraph(CliContext& context, DialogueLibrary& dlg,
                                               const std::string& file);
// The same with a dialogue library of its own; a file that cannot be read
// sets the exit status 2.
std::optional<DialogueGraph> ReadDialogueGraph(CliContext& context, const std::string& file);

// The directory of the speech archive, read once from the cache morvane.inf
// in the program folder as the desktop program reads it at start-up.
class SpeechArchiveCheck {
 public:
  explicit SpeechArchiveCheck(CliContext& context) : context_(context) {}
  // The voiced lines of the dialogue whose samples the archive lacks; what
  // could not be checked goes to `notes`.
  std::vector<DialogueFinding> Check(const DialogueSource& source, std::vector<std::string>& notes);
  // The archive's directory, or nullptr with the reason.
  const DatArchive* Archive(std::string& why_not);

 private:

  CliContext& context_;
  bool tried_ = false;
  std::string failure_;
  std::unique_ptr<Env> env_;
  std::unique_ptr<DatLibrary> dat_library_;
  DatArchive archive_;
};

// How replay plays walks: the program folder, the game folder when given.
ReplaySetup ReplaySetupFor(CliContext& context);

// Prints notes as "FILE: note: text".
void PrintNotes(CliContext& context, const std::string& file, const std::vector<std::string>& notes);

}  // namespace quorrin
