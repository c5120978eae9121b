// The session's commands beyond loading a dialogue from files: dialogues
// taken out of a DAT archive, and the tool commands of the menus.

#include <algorithm>

#include "engine/session.h"
#include "macro/tool_scripts.h"
#include "macro/variables.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/format.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

// How often the status bar follows the reading of an archive's directory.
constexpr int kProgressStep = 2000;

std::string Extension(const std::string& name) {
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace

void Session::OpenDatArchive() {
  // The dialog starts where archives were opened before; the game's modules
  // folder, where its archives are, is one click away at its side.
  std::vector<std::string> places;
  if (!game_folder_.empty()) {
    const std::filesystem::path modules = env_.Resolve(game_folder_ + "\\modules");
    std::error_code error;
    if (std::filesystem::is_directory(modules, error)) places.push_back(PathText(modules));
  }
  auto chosen = env_.ui().ChooseFile({"Open", kDatFileFilter, archive_open_folder_, places});
  if (!chosen) return;
  const std::filesystem::path archive = env_.Resolve(*chosen);
  // The previous archive's copies go first: module archives share the names
  // of their name files.
  if (!last_archive_file_.empty()) dat_library_.DeleteExtractedCopies(dat_archive_);
  last_archive_file_ = archive.string();
  env_.set_working_folder(archive.parent_path());
  dat_menu_visible = true;
  commands_changed.Notify();
  dat_library_.ReadDirectory(dat_archive_, archive.string(), [this](int read, int total) {
    if (read % kProgressStep == 0 || read == total) {
      status.Set("Reading the archive's directory: " + IntToStr(read) + " of " + IntToStr(total) + " files");
    }
  });
  status.Set(IntToStr(dat_archive_.count()) + " files in " + PlainFileName(dat_archive_.path));
  SelectDialogueFromArchive();
}

void Session::ChooseAnotherArchiveDialogue() { SelectDialogueFromArchive(); }

void Session::SelectDialogueFromArchive() {
  std::vector<std::string> dialogues;
  for (const auto& entry : dat_archive_.entries()) {
    if (Extension(entry.name) == ".dlg") dialogues.push_back(entry.name);
  }
  auto selection = RunDialogueSelectorScript(FindDataFile(program_folder_, "fileselector.scp").string(),
                                             dialogues, macro_host_);
  if (!selection) return;

  DialogueLoadState& load = engine_.load_state();
  dat_library_.ExtractEntry(dat_archive_, *selection);
  const std::string plain = PlainFileName(*selection);
  dialogue_library_.LoadFile(plain);
  // A copy taken out of an archive is not watched or loaded again, and the
  // walk of the dialogue before is over.
  loaded_from_archive_ = true;
  loaded_dialogue_name_ = plain;
  dialogue_loaded.Notify();
  // From here on the previous dialogue's script must not run for this one,
  // even when a later step fails: the test would start at this dialogue's
  // first NPC line.
  ForgetArchiveDialogue();
  caption.Set("Quorrin - [" + PlainFileName(dat_archive_.path) + "\\" + plain + "]");
  // What belonged to the previous dialogue must not speak for this one: its
  // name, its script, its start line, its name files and its speech.
  load.npc_name = NpcNameFromFile(plain);
  // Everything the archive gives is taken out into the working folder.
  load.files = DialogueFiles::InOneFolder(env_.working_folder(), plain);
  load.name_files = NameFiles{};
  load.has_speech = false;
  // The start line list is filled too: a dialogue without a script asks for one.
  ListLinesAndAddRows();
  variables_window.Request();

  for (const NameFile& file : kNameFiles) {
    // The archive keeps a module's name files in its "semes" and "mes" folders.
    const std::string entry =
        std::string(file.folder == NameFileFolder::kSemes ? "semes\\" : "mes\\") + std::string(file.file);
    if (!DatHasEntry(dat_archive_, entry)) continue;
    const auto written = dat_library_.ExtractEntry(dat_archive_, entry);
    load.name_files.Set(file.family, written ? *written : env_.working_folder() / std::string(file.file));
  }

  const std::string script_name = std::filesystem::path(plain).replace_extension(".scr").string();
  const std::string script_entry = "scr\\" + script_name;
  if (DatHasEntry(dat_archive_, script_entry)) {
    const auto script_copy = dat_library_.ExtractEntry(dat_archive_, script_entry);
    game_script_library_.Load(script_copy ? PlainFileName(PathText(*script_copy)) : script_name);
    load.script_file_name = script_name;
    load.no_script = false;
    FindSpeech();
  } else {
    // Without a script of its own the dialogue starts at a line the user picks.
    load.no_script = true;
    game_script_library_.script() = GameScript{};
    AskStartLine({});
  }
  if (game_script_library_.script().ValidLineCount() >= 1) {
    for (int line = 0; line < game_script_library_.script().ValidLineCount(); ++line)
      engine_.EvaluateScriptCondition(line, true);
  }
  engine_.DescribeVariables();
}

void Session::ForgetArchiveDialogue() {
  engine_.EndWalk();
  game_script_library_.script() = GameScript{};
  DialogueLoadState& load = engine_.load_state();
  load.no_script = true;
  load.script_file_name.clear();
  load.script_calls.clear();
  load.has_speech = false;
  load.start_line = 0;
  for (int i = 0; i < dialogue_library_.record_count(); ++i) {
    if (dialogue_library_.record(i).is_npc_line()) {
      load.start_line = dialogue_library_.record(i).number;
      break;
    }
  }
}

void Session::OpenScriptLog() {
  // The log's real name: on a file system that tells case apart, "scrlog.log"
  // finds nothing.
  env_.ui().OpenInEditor(PathText(program_folder_ / "SCRLog.log"), PathText(program_folder_));
}

void Session::OpenDialogueLog() {
  env_.ui().OpenInEditor(PathText(program_folder_ / "debuglog.log"), PathText(program_folder_));
}

void Session::EditErrorLogFile() {
  const std::string& dialogue = dialogue_library_.error_log_model().dialogue_path;
  if (dialogue.empty()) return;
  // The name goes to the editor as one argument, so it needs no quotes.
  env_.ui().OpenInEditor(PlainFileName(dialogue), env_.WorkingFolderText());
}

void Session::StopSpeech() { audio_.StopSpeechSample(); }

void Session::RestoreDefaultVariables() {
  engine_.vars().RestoreDefaults(program_folder_);
  engine_.vars().descriptions().Clear();
}

void Session::ShowWholeScript() {
  engine_.show_script_window.Request();
  engine_.script_execution().Clear();
  for (int line = 0; line < game_script_library_.script().ValidLineCount(); ++line)
    engine_.ShowScriptLine(line);
}

void Session::ShowScriptReferences() {
  const auto& refs = engine_.load_state().script_calls;
  if (refs.empty()) return;
  script_references.Clear();
  const std::filesystem::path& folder = engine_.load_state().files.scripts_folder;
  for (const auto& [number, line] : refs) {
    // The script's file: its number in five digits, then anything, then .scr.
    const std::string prefix = Format("%0.5d", {number});
    std::vector<std::string> matches;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const std::string name = entry.path().filename().string();
      if (name.size() >= prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
          AsciiLower(name.substr(name.size() - 4)) == ".scr") {
        matches.push_back(name);
      }
    }
    std::sort(matches.begin(), matches.end());
    const std::string shown = matches.empty() ? prefix : matches.front();
    script_references.Append("script " + shown + " on line " + IntToStr(line));
  }
  script_references_window.Request();
}

void Session::ShowDialogueStats() {
  std::int64_t option_sum = 0;
  std::int64_t npc_sum = 0;
  int options = 0;
  int npc_lines = 0;
  std::int64_t longest_option = 0;
  std::int64_t longest_npc = 0;
  for (int i = 0; i < dialogue_library_.record_count(); ++i) {
    const DialogueRecord& r = dialogue_library_.record(i);
    const auto length = static_cast<std::int64_t>(r.text.size());
    if (r.is_option()) {
      option_sum += length;
      ++options;
      longest_option = std::max(longest_option, length);
    } else if (r.is_npc_line()) {
      npc_sum += length;
      ++npc_lines;
      longest_npc = std::max(longest_npc, length);
    }
  }
  const std::int64_t option_average = option_sum > 0 ? option_sum / options : 0;
  const std::int64_t npc_average = npc_sum > 0 ? npc_sum / npc_lines : 0;
  env_.ui().ShowMessage(
      MessageKind::kPlain,
      Format(dialogue_library_.ProgramText("DialogStats"),
             {dialogue_library_.record_count(), static_cast<long long>(npc_average),
              static_cast<long long>(option_average), static_cast<long long>(longest_option),
              static_cast<long long>(longest_npc)}));
}

void Session::ShowAbout() {
  about_text.Set(dialogue_library_.ProgramText("AboutBoxText"));
  about_window.Request();
}

}  // namespace quorrin
