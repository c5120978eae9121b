#pragma once
// What check --reach, path and graph share: reading a dialogue with its
// script for the static analyses, and the speech archive for the voiced
// line check.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/dialogue_graph.h"
#include "analysis/speech_check.h"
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

// The speech archive check with the command line's folders.
SpeechArchiveCheck SpeechCheckFor(CliContext& context);

// How replay plays walks: the program folder, the game folder when given.
ReplaySetup ReplaySetupFor(CliContext& context);

// Prints notes as "FILE: note: text".
void PrintNotes(CliContext& context, const std::string& file, const std::vector<std::string>& notes);

}  // namespace quorrin
