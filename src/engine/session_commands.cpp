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

void Session::ReadDLGfromaDATFile1Click() {
  engine_.load.SemesFolder.clear();
  engine_.load.MesFolder.clear();
  auto chosen = env_.ui().ChooseFile({"Open", kDatFilter, datloader_initial_folder_});
  if (!chosen) return;
  const std::filesystem::path archive = env_.Resolve(*chosen);
  // The previous archive's copies go first: module archives share the names
  // of their name files.
  if (!last_archive_file_.empty()) dat_.DatCleanTempFiles(dat_archive_);
  last_archive_file_ = archive.string();
  env_.set_working_folder(archive.parent_path());
  dat_menu_visible = true;
  commands_changed.Notify();
  dat_.DatOpenArchive(dat_archive_, archive.string(), [this](int read, int total) {
    if (read % kProgressStep == 0 || read == total) {
      status.Set("Reading the archive's directory: " + IntToStr(read) + " of " + IntToStr(total) + " files");
    }
  });
  status.Set(IntToStr(dat_archive_.count()) + " files in " + PlainFileName(dat_archive_.archivename));
  SelectDialogueFromArchive();
}

void Session::SelectanotherDLG1Click() {
  engine_.load.SemesFolder.clear();
  engine_.load.MesFolder.clear();
  SelectDialogueFromArchive();
}

void Session::SelectDialogueFromArchive() {
  std::vector<std::string> dialogues;
  for (const auto& entry : dat_archive_.entries()) {
    if (Extension(entry.filename) == ".dlg") dialogues.push_back(entry.filename);
  }
  auto selection =
      RunFileSelector(FindDataFile(program_folder_, "fileselector.scp").string(), dialogues, macro_host_);
  if (!selection) return;

  DialogueLoadState& load = engine_.load;
  dat_.DatExtractFile(dat_archive_, *selection);
  const std::string plain = PlainFileName(*selection);
  dlg_.DlgLoadFile(plain);
  // From here on the previous dialogue's script must not run for this one,
  // even when a later step fails: the test would start at this dialogue's
  // first NPC line.
  ForgetArchiveDialogue();
  caption.Set("Quorrin - [" + PlainFileName(dat_archive_.archivename) + "\\" + plain + "]");
  // What belonged to the previous dialogue must not speak for this one: its
  // name, its script, its start line, its name files and its speech.
  load.NpcName = NpcNameFromFile(plain);
  load.GlobalFlagNamesFound = false;
  load.GlobalVarNamesFound = false;
  load.QuestNamesFound = false;
  load.RumorNamesFound = false;
  load.SpeechEnabled = false;
  // The start line list is filled too: a dialogue without a script asks for one.
  ListAndRegisterLines();
  variables_window.Request();

  struct NameFile {
    const char* entry;
    bool* found;
  };
  for (const NameFile& name_file : {NameFile{"semes\\globalflags.mes", &load.GlobalFlagNamesFound},
                                    NameFile{"semes\\globalvars.mes", &load.GlobalVarNamesFound},
                                    NameFile{"mes\\gamequestlog.mes", &load.QuestNamesFound},
                                    NameFile{"mes\\game_rd_npc_m2m.mes", &load.RumorNamesFound}}) {
    if (!DatFileExists(name_file.entry, dat_archive_)) continue;
    *name_file.found = true;
    dat_.DatExtractFile(dat_archive_, name_file.entry);
  }

  const std::string script_name = std::filesystem::path(plain).replace_extension(".scr").string();
  const std::string script_entry = "scr\\" + script_name;
  if (DatFileExists(script_entry, dat_archive_)) {
    const auto script_copy = dat_.DatExtractFile(dat_archive_, script_entry);
    scr_.ScrLoad(script_copy ? PlainFileName(PathText(*script_copy)) : script_name);
    load.ScriptFileName = script_name;
    load.NoScriptMode = false;
    FindSpeech();
  } else {
    // Without a script of its own the dialogue starts at a line the user picks.
    load.NoScriptMode = true;
    scr_.script() = scriptrec{};
    AskStartLine();
  }
  if (scr_.script().ValidLineCount() >= 1) {
    for (int line = 0; line < scr_.script().ValidLineCount(); ++line) engine_.ScriptCondition(line, true);
  }
  engine_.DescribeVariables();
}

void Session::ForgetArchiveDialogue() {
  engine_.EndWalk();
  scr_.script() = scriptrec{};
  DialogueLoadState& load = engine_.load;
  load.NoScriptMode = true;
  load.ScriptFileName.clear();
  load.ScriptRefs.clear();
  load.SpeechEnabled = false;
  load.StartLine = 0;
  for (int i = 0; i < dlg_.DlgLineCount(); ++i) {
    if (dlg_.DlgLines(i).lineKind == DLG_NPC_LINE) {
      load.StartLine = dlg_.DlgLines(i).number;
      break;
    }
  }
}

void Session::ViewSCRIPTlog1Click() {
  // The log's real name: on a file system that tells case apart, "scrlog.log"
  // finds nothing.
  env_.ui().OpenInEditor((program_folder_ / "SCRLog.log").string(), program_folder_.string());
}

void Session::ViewDialogErrorlog1Click() {
  env_.ui().OpenInEditor((program_folder_ / "debuglog.log").string(), program_folder_.string());
}

void Session::EditErrorLogFile() {
  const std::string& dialogue = dlg_.error_log_window().dialogue_path;
  if (dialogue.empty()) return;
  // The name goes to the editor as one argument, so it needs no quotes.
  env_.ui().OpenInEditor(PlainFileName(dialogue), env_.WorkingFolderText());
}

void Session::Stopaudio1Click() { audio_.StopSpeechSample(); }

void Session::Flushimportedvariables1Click() {
  engine_.vars().WorldVarRestoreDefaults(program_folder_);
  engine_.vars().descriptions().Clear();
}

void Session::Showentirescript1Click() {
  engine_.show_script_window.Request();
  engine_.script_window().Clear();
  for (int line = 0; line < scr_.script().ValidLineCount(); ++line) engine_.ScriptShowLine(line);
}

void Session::ScriptDependencies1Click() {
  const auto& refs = engine_.load.ScriptRefs;
  if (refs.empty()) return;
  script_references.Clear();
  const std::filesystem::path folder = env_.Resolve(engine_.load.ScrFolder);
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

void Session::DialogStats1Click() {
  std::int64_t option_sum = 0;
  std::int64_t npc_sum = 0;
  int options = 0;
  int npc_lines = 0;
  std::int64_t longest_option = 0;
  std::int64_t longest_npc = 0;
  for (int i = 0; i < dlg_.DlgLineCount(); ++i) {
    const dlgfilex& r = dlg_.DlgLines(i);
    const auto length = static_cast<std::int64_t>(r.text.size());
    if (r.lineKind == DLG_PLAYER_OPTION) {
      option_sum += length;
      ++options;
      longest_option = std::max(longest_option, length);
    } else if (r.lineKind == DLG_NPC_LINE) {
      npc_sum += length;
      ++npc_lines;
      longest_npc = std::max(longest_npc, length);
    }
  }
  const std::int64_t option_average = option_sum > 0 ? option_sum / options : 0;
  const std::int64_t npc_average = npc_sum > 0 ? npc_sum / npc_lines : 0;
  env_.ui().ShowMessage(MessageKind::kPlain, Format(dlg_.Message("DialogStats"),
                                                    {dlg_.DlgLineCount(), static_cast<long long>(npc_average),
                                                     static_cast<long long>(option_average),
                                                     static_cast<long long>(longest_option),
                                                     static_cast<long long>(longest_npc)}));
}

void Session::About1Click() {
  about_text.Set(dlg_.Message("AboutBoxText"));
  about_window.Request();
}

}  // namespace quorrin
