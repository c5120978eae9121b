/*
 * Works out where a dialogue's companion files belong and, as a separate step, which of them
 * exist. Beside and InOneFolder fill the same five paths for two folder layouts. NameFilePath
 * builds on the two name folders, and FindNameFiles and All go through it for each entry of
 * kNameFiles. A NameFiles array is indexed by a family's position in kNameFiles, so the two must
 * keep the same order and length.
 */
#include "engine/dialogue_files.h"

#include "platform/paths.h"

namespace quorrin {

namespace {

std::size_t IndexOf(VariableFamily family) {
  for (std::size_t i = 0; i < kNameFiles.size(); ++i) {
    if (kNameFiles[i].family == family) return i;
  }
  // The table's size stands for "not found". Of and Set compare it with the array's size, so a
  // family without a name file gives nullptr and is ignored when set.
  return kNameFiles.size();
}

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  // The overload with an error code does not throw for a missing or unreachable path; it answers
  // false.
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

const std::filesystem::path* NameFiles::Of(VariableFamily family) const {
  const std::size_t i = IndexOf(family);
  return i < found.size() && !found[i].empty() ? &found[i] : nullptr;
}

void NameFiles::Set(VariableFamily family, std::filesystem::path file) {
  const std::size_t i = IndexOf(family);
  if (i < found.size()) found[i] = std::move(file);
}

DialogueFiles DialogueFiles::Beside(const std::filesystem::path& dialogue) {
  DialogueFiles files;
  files.dialogue = dialogue;
  const std::filesystem::path folder = dialogue.parent_path();
  files.script = ScriptFileOf(dialogue).lexically_normal();
  files.scripts_folder = ResolvePath(folder, kScriptFolderBesideDialogue).lexically_normal();
  files.semes_folder = ResolvePath(folder, kSemesFolderBesideDialogue).lexically_normal();
  files.mes_folder = ResolvePath(folder, kMesFolderBesideDialogue).lexically_normal();
  return files;
}

DialogueFiles DialogueFiles::InOneFolder(const std::filesystem::path& folder, std::string_view dialogue_name) {
  DialogueFiles files;
  files.dialogue = ResolvePath(folder, dialogue_name);
  files.script = ResolvePath(folder, ScriptFileNameOf(PlainFileName(dialogue_name)));
  files.scripts_folder = ResolvePath(folder, kScriptFolderBesideDialogue);
  files.semes_folder = folder;
  files.mes_folder = folder;
  return files;
}

std::filesystem::path DialogueFiles::NameFilePath(const NameFile& file) const {
  return ResolvePath(file.folder == NameFileFolder::kSemes ? semes_folder : mes_folder, file.file);
}

bool DialogueFiles::HasScript() const { return IsFile(script); }

NameFiles DialogueFiles::FindNameFiles() const {
  NameFiles names;
  for (const NameFile& file : kNameFiles) {
    const std::filesystem::path path = NameFilePath(file);
    if (IsFile(path)) names.Set(file.family, path);
  }
  return names;
}

std::vector<std::filesystem::path> DialogueFiles::All() const {
  std::vector<std::filesystem::path> all = {dialogue, script};
  for (const NameFile& file : kNameFiles) all.push_back(NameFilePath(file));
  return all;
}

}  // namespace quorrin
