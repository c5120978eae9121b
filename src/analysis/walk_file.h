#pragma once
// Recorded walks: a small text file that holds everything needed to play a
// dialogue again exactly as it was played, and what came out of it.
//
//   # comments and blank lines are ignored
//   dialogue: ../dlg/00042Tam.dlg    the dialogue, relative to the walk file
//   character: hero.chr              a character file, relative to the walk file
//   member: metbefore=1              a member of the test character (after the file)
//   set: Global Flag 12=1            a world variable row, after the dialogue is loaded
//   seed: 1234                       the random generator's seed (generic lines)
//   start: 1                         the start line when the dialogue has no script
//   choose: 101                      a choice, by the option's LINE NUMBER
//   choose: 103 105                  (several on one line are taken in order)
//   transcript:                      what the walk wrote to dialog_transcript.txt
//   | Tam: Morning.
//   variables:                       the world variables at the end, top row first
//   | Global Flag 12=1
//
// Choices name option line numbers rather than list positions, so an edit
// that reorders or adds options still replays, and one that removes the
// chosen option fails naming it. Texts are kept as the program keeps them
// (the Windows ANSI code page); lines end in LF, CR LF is read too.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/test_character.h"
#include "platform/errors.h"

namespace quorrin {

inline constexpr std::string_view kWalkExtension = ".walk";

// A walk file that cannot be read as one; the message names the file and line.
class WalkFileError : public QuorrinError {
 public:
  using QuorrinError::QuorrinError;
};

struct WalkRecord {
  std::string dialogue;        // as written in the file
  std::string character_file;  // empty: the character's start values
  std::vector<std::pair<std::string, std::string>> members;
  std::vector<std::pair<std::string, std::string>> sets;
  std::optional<std::uint32_t> seed;
  std::optional<std::int32_t> start;
  std::vector<std::int32_t> choices;
  // What was recorded; absent in a walk written by hand and not yet recorded.
  std::optional<std::vector<std::string>> transcript;
  std::optional<std::vector<std::string>> variables;
  // The settings part of a file that was read (the lines before the
  // recorded sections, each ending in LF), so that recording again keeps
  // its comments.
  std::string settings_text;
};

// Reads a walk. `name` names the file in errors. Throws WalkFileError.
WalkRecord ParseWalk(std::string_view text, std::string_view name);
// The lines of a text: LF ends a line, a CR before it is dropped.
std::vector<std::string> SplitLines(std::string_view text);
// Throws IoError when the file cannot be read, WalkFileError when it is no walk.
WalkRecord ReadWalkFile(const std::filesystem::path& file);

// The file text of a walk: its settings_text when it has one (recorded
// sections replaced), otherwise settings written from its members.
std::string WalkText(const WalkRecord& walk);
// The settings lines of a walk (dialogue to choices) under `heading`, a
// comment of lines that each start with "#" and end in LF.
std::string WalkSettingsText(const WalkRecord& walk, std::string_view heading);
// WalkText written through a temporary file. Throws IoError.
void WriteWalkFile(const std::filesystem::path& file, const WalkRecord& walk);

// A path as a walk file names it: relative to the walk's folder, with "/".
std::string WalkRelativePath(const std::filesystem::path& target, const std::filesystem::path& walk_file);
// A path named in a walk file, taken from the walk's folder.
std::filesystem::path WalkResolvePath(std::string_view name, const std::filesystem::path& walk_file);

// "NAME=VALUE" split at its first "=", both sides without surrounding blanks.
// Throws InvalidOperation when there is no "=" or the name is empty.
std::pair<std::string, std::string> SplitAssignment(std::string_view text);

}  // namespace quorrin
