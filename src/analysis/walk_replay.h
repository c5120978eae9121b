#pragma once
// Playing a recorded walk again without a window, through the same session
// and engine the programs use, and telling what differs from the recording.
//
// The replay follows the order of quorrin-cli play: start-up in the program
// folder, the seed, "Load DLG + SCR" of the walk's dialogue (the start line
// answered from the walk when there is no script), the character file, the
// members, the world variable rows, "Begin Dialog Test", then each choice by
// its option line number among the options listed at that moment.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/walk_file.h"
#include "engine/dialogue_engine.h"
#include "engine/dialogue_library.h"
#include "engine/world_variables.h"
#include "platform/clock.h"
#include "platform/env.h"

namespace quorrin {

struct ReplaySetup {
  std::filesystem::path program_folder;
  // messages.scp; empty: the program folder's copy or the installed one.
  std::filesystem::path messages_file;
  // The game's folder (the speech archive); none: from the registry.
  std::optional<std::string> game_folder;
  // Reads a character file into the test character; by default as "Load
  // Char" reads it.
  std::function<void(const std::filesystem::path&, TestCharacter&, const Env&)> read_character;
};

struct WalkOutcome {
  std::filesystem::path dialogue;       // the dialogue file the walk played
  std::vector<std::string> transcript;  // dialog_transcript.txt, line by line
  std::vector<std::string> variables;   // "name=value", top row first
  // The line table as the replay loaded it, and the table indexes of the NPC
  // lines presented (flashed ones included) and of the options chosen.
  std::vector<DialogueRecord> records;
  std::vector<RecordIndex> shown;
  std::vector<RecordIndex> chosen;
  std::vector<std::string> error_boxes;  // error messages shown on the way
  // Why the walk could not be played as recorded (a choice that is not
  // listed, a missing file...). Empty when every step could be taken.
  std::vector<std::string> failures;
};

WalkOutcome ReplayWalk(const WalkRecord& walk, const std::filesystem::path& walk_file,
                       const ReplaySetup& setup, const Clock& clock);

// The lines of a transcript file (entries and wrapped lines end in CR LF);
// none when it is missing.
std::vector<std::string> ReadTranscriptLines(const std::filesystem::path& file);
// The world variables as a walk records them.
std::vector<std::string> VariableLines(const WorldVariables& variables);

// The listed options for a message: 101 "I need to cross.", 102 "Not today."
std::string ListedOptionsText(DialogueEngine& engine);
// The table index of the option numbered `number` among the options of the
// NPC line numbered `node` (the first record so numbered when it is not one
// of them), or -1.
RecordIndex OptionIndex(const DialogueLibrary& dlg, LineNumber node, LineNumber number);

// What differs between the recording and the replay, as lines for a
// terminal: the failures, the error boxes, and unified diffs of the
// transcript and the variables. `expected_transcript`, when given, stands in
// for the recorded transcript and is named `expected_name`. Empty when the
// replay gave what was recorded.
std::string WalkDifferences(const WalkRecord& walk, std::string_view walk_name, const WalkOutcome& outcome,
                            const std::vector<std::string>* expected_transcript = nullptr,
                            std::string_view expected_name = {});

}  // namespace quorrin
