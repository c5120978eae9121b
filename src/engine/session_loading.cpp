// Loading a dialogue with its script and name files, once the files are
// known (DialogueFiles): from the menu, the Recent list, the command line,
// the drivers without a window, and again after a save.

#include "engine/session.h"

#include "audio/sdl_speech_player.h"
#include "engine/dialogue_rules.h"
#include "macro/variables.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/format.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

// "00042Old_Tom.dlg" loses its extension, then "00042", and "Old_Tom" is returned as "Old Tom".
// The size test matters because substr(5) throws on a name shorter than five characters; such
// names give an empty string.
std::string NpcNameFromFile(std::string_view file) {
  std::string name = PlainFileName(file);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
  name = name.size() > 5 ? name.substr(5) : std::string();
  return ReplaceAll("_", " ", name);
}

// The preparation runs before the question, so closing the file dialog still leaves the speech
// sample freed and met_before cleared.
void Session::ChooseAndLoadDialogue() {
  PrepareDialogueLoad();
  if (!last_dialogue_file_.empty()) dialogue_open_folder_ = FolderOf(last_dialogue_file_);
  auto chosen = env_.ui().ChooseFile({"Open", kDialogueFileFilter, dialogue_open_folder_});
  if (!chosen) return;
  try {
    Load(DialogueFiles::Beside(env_.Resolve(*chosen)), {}, false);
  } catch (const std::exception& error) {
    env_.ui().ShowMessage(MessageKind::kError, error.what());
  }
}

void Session::LoadDialogue(const DialogueFiles& files, const LoadOptions& options) {
  PrepareDialogueLoad();
  // A failure from here on is shown; what was done before it stays done.
  try {
    Load(files, options, false);
  } catch (const std::exception& error) {
    env_.ui().ShowMessage(MessageKind::kError, error.what());
  }
}

// Moves a known file to the front: A, B, C with C loaded again becomes C, A, B. Names are compared
// as exact text, so two spellings of one path are two entries. The argument must not refer to an
// element of the list itself, because the erase would change it before the insert; Load passes a
// fresh string.
void Session::RememberRecent(const std::string& file) {
  std::erase(recent_dialogues_, file);
  recent_dialogues_.insert(recent_dialogues_.begin(), file);
  if (recent_dialogues_.size() > static_cast<std::size_t>(kMaxRecentDialogues)) {
    recent_dialogues_.resize(static_cast<std::size_t>(kMaxRecentDialogues));
  }
  recent_dialogues_changed.Notify();
}

// ReloadDialogue skips this step on purpose: met_before and the speech must survive a reload, and
// LoadScript needs the old no_script to know that a start line was already chosen.
void Session::PrepareDialogueLoad() {
  DialogueLoadState& load = engine_.load_state();
  load.no_script = false;
  dialog_stats_enabled = true;
  commands_changed.Notify();
  dat_library_.DeleteExtractedCopies(speech_archive_);
  if (audio_.speech_sample() != 0) {
    engine_.tracer().Append("Freeing previously allocated sample.");
    audio_.FreeSpeechSample();
  }
  engine_.character().met_before = false;
  engine_.RequestCharacterShown();
  load.name_files = NameFiles{};
  load.has_speech = false;
}

void Session::Load(const DialogueFiles& files, const LoadOptions& options, bool again) {
  DialogueLoadState& load = engine_.load_state();
  const std::filesystem::path& path = files.dialogue;
  // Set before the file is read, so the next file dialog opens in this folder even when the load
  // fails.
  last_dialogue_file_ = path.string();
  load.files = files;
  // Extracted speech lands in the dialogue's folder.
  env_.set_working_folder(path.parent_path());
  const std::string name = path.filename().string();
  load.npc_name = NpcNameFromFile(name);

  // Whatever becomes of the load, the walk of the dialogue before is over
  // and the files to watch may differ.
  try {
    dialogue_library_.LoadFile(path.string());
    // Reached only when LoadFile did not throw: an unreadable dialogue is neither named as loaded
    // nor added to the recent list, while one whose script fails later is both.
    loaded_from_archive_ = false;
    loaded_dialogue_name_ = name;
    if (!again && setup_.keep_recent_dialogues) RememberRecent(path.string());
    // The walk of the previous dialogue ends: its options would lead into this one.
    engine_.EndWalk();

    // The defaults come first because later steps build on them: ListLinesAndAddRows adds the rows
    // the dialogue names, and PrepareScript sets the counters.
    engine_.vars().RestoreDefaults(program_folder_);
    caption.Set("Quorrin - [" + name + "]");
    // Must precede LoadScript, which looks up the start line in the list filled here.
    ListLinesAndAddRows();
    variables_window.Request();
    load.name_files = files.FindNameFiles();

    LoadScript(name, options, again);
    if (game_script_library_.script().ValidLineCount() >= 1) PrepareScript();
    engine_.DescribeVariables();
  } catch (...) {
    // Listeners are told on failure too; the rethrow then leaves it to the caller to show the
    // error or, for a reload, to pass it on.
    dialogue_loaded.Notify();
    throw;
  }
  dialogue_loaded.Notify();
}

bool Session::ReloadDialogue() {
  if (last_dialogue_file_.empty() || loaded_from_archive_) return false;
  std::error_code error;
  // With the error code nothing is thrown, and a file whose state cannot be read counts as gone.
  if (!std::filesystem::is_regular_file(last_dialogue_file_, error)) {
    status.Set(std::filesystem::path(last_dialogue_file_).filename().string() +
               " is gone from the disk; the dialogue was not loaded again.");
    return false;
  }
  // The argument is the load state's own files object, so Load assigns it to itself and keeps
  // using it; nothing on the way may reset load.files.
  Load(engine_.load_state().files, {}, true);
  return true;
}

std::vector<std::filesystem::path> Session::LoadedFiles() const {
  if (last_dialogue_file_.empty() || loaded_from_archive_) return {};
  return engine_.load_state().files.All();
}

void Session::LoadScript(const std::string& dialogue_name, const LoadOptions& options, bool again) {
  DialogueLoadState& load = engine_.load_state();
  const std::string script_name = ScriptFileNameOf(dialogue_name);
  if (load.files.HasScript()) {
    load.no_script = false;
    game_script_library_.Load(PathText(load.files.script));
    load.script_file_name = script_name;
    FindSpeech();
    return;
  }
  game_script_library_.script() = GameScript{};
  if (again && load.no_script) {
    for (const StartLineRow& row : start_lines) {
      if (row.number == load.start_line) return;
    }
  }
  env_.ui().ShowMessage(MessageKind::kPlain, "Oi! Wanker! No script! Select a start line.");
  load.no_script = true;
  AskStartLine(options);
}

// Rows keep the record order, so the front one is the first NPC line, which AskStartLine falls
// back on.
void Session::ListLinesAndAddRows() {
  start_lines.clear();
  for (int i = 0; i < dialogue_library_.record_count(); ++i) {
    const DialogueRecord& r = dialogue_library_.record(i);
    if (r.is_npc_line()) start_lines.push_back({r.number, r.text});
    if (!r.speech_or_conditions.empty()) engine_.vars().AddRowsNamedIn(r.speech_or_conditions);
    if (!r.actions.empty()) engine_.vars().AddRowsNamedIn(r.actions);
  }
}

// Needs the script loaded first, for its id. It only ever switches speech on; clearing has_speech
// is left to the steps before a new load.
void Session::FindSpeech() {
  const auto folder = SpeechFolderOfScript(game_script_library_.script().id);
  if (folder && DatHasFolder(speech_archive_, *folder)) {
    engine_.load_state().has_speech = true;
    engine_.load_state().speech_folder = *folder;
  }
}

void Session::AskStartLine(const LoadOptions& options) {
  DialogueLoadState& load = engine_.load_state();
  std::optional<int> row;
  if (options.start_line) {
    for (std::size_t i = 0; i < start_lines.size() && !row; ++i) {
      if (start_lines[i].number == *options.start_line) row = static_cast<int>(i);
    }
    if (!row && options.start_line_missing) options.start_line_missing(*options.start_line);
  } else {
    row = env_.ui().ChooseStartLine(start_lines);
  }
  if (row && *row >= 0 && *row < static_cast<int>(start_lines.size())) {
    load.start_line = start_lines[static_cast<std::size_t>(*row)].number;
  } else if (!start_lines.empty()) {
    // Closed without a choice: the test starts at the first NPC line.
    load.start_line = start_lines.front().number;
    engine_.tracer().Append("No start line was chosen; the test starts at line " + IntToStr(load.start_line) +
                            ".");
  }
}

void Session::PrepareScript() {
  DialogueLoadState& load = engine_.load_state();
  const GameScript& script = game_script_library_.script();
  load.script_calls.clear();
  // The script's four starting counter values are run as actions before the conditions below are
  // evaluated.
  for (int c = 0; c < 4; ++c) {
    engine_.RunActions(SetRowItem(VariableFamily::kCounter, c, script.counters[static_cast<std::size_t>(c)]), 0);
  }
  int unlisted = 0;
  auto note_call = [&](const ScriptStatement& statement, int line) {
    const ScriptActionRule* rule = FindScriptAction(statement.opcode);
    if (rule == nullptr || rule->kind != ScriptActionKind::kCallScript) return;
    // With 103 calls, 101 are listed and unlisted ends at 2. Repeated calls to one script each
    // take a place.
    if (load.script_calls.size() >= static_cast<std::size_t>(kMaxScriptCalls)) {
      ++unlisted;
      return;
    }
    load.script_calls.emplace_back(statement.operand_values[0], line);
  };
  for (int line = 0; line < script.ValidLineCount(); ++line) {
    engine_.EvaluateScriptCondition(line, true);
    const ScriptLine& current = script.lines[static_cast<std::size_t>(line)];
    note_call(current.else_action, line);
    note_call(current.action, line);
  }
  if (unlisted > 0) {
    engine_.tracer().Append(IntToStr(unlisted) +
                            " more references to other scripts are not listed (at most " +
                            IntToStr(kMaxScriptCalls) + ").");
  }
}

}  // namespace quorrin
