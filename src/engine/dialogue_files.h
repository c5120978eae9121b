#pragma once
// Where the files of a dialogue are: the dialogue, its game script and the
// name files of the flags, variables, quests and rumors it names. They are
// found once, from where the dialogue is, and every part of the program that
// loads or reads a dialogue takes them from here: the desktop program's
// menu, reload on save, the headless driver, quorrin-cli and the language
// server.

#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/dialogue_rules.h"

namespace quorrin {

// The name files found for a dialogue, in the order of kNameFiles; an empty
// path where a file is not there.
struct NameFiles {
  std::array<std::filesystem::path, kNameFileCount> found;

  // Where the family's name file is; nullptr when it was not found.
  const std::filesystem::path* Of(VariableFamily family) const;
  bool Has(VariableFamily family) const { return Of(family) != nullptr; }
  void Set(VariableFamily family, std::filesystem::path file);
};

struct DialogueFiles {
  std::filesystem::path dialogue;
  std::filesystem::path script;          // where the script is, or would be
  std::filesystem::path scripts_folder;  // where the scripts it calls are looked for
  std::filesystem::path semes_folder;    // the name files of flags and variables
  std::filesystem::path mes_folder;      // the name files of quests and rumors

  // A dialogue on disk, as the game lays out a module: the script with the
  // dialogue's name in "scr" beside the dialogue's folder, the name files in
  // "semes" and "mes" beside it. Letter case as found on disk.
  static DialogueFiles Beside(const std::filesystem::path& dialogue);
  // Files taken out of an archive into `folder`: everything is there. The
  // scripts a dialogue calls are looked for in "scr" beside the folder.
  static DialogueFiles InOneFolder(const std::filesystem::path& folder, std::string_view dialogue_name);

  // Where a name file is, or would be.
  std::filesystem::path NameFilePath(const NameFile& file) const;
  bool HasScript() const;
  // The name files that are there now.
  NameFiles FindNameFiles() const;
  // Every file a load reads, whether or not it is there now.
  std::vector<std::filesystem::path> All() const;
};

}  // namespace quorrin
