/*
 * Runs the life of one dialogue-testing session, from reading settings to writing them back, and
 * loads dialogues in between. Start opens the libraries first because the settings step looks up
 * variables in the program texts they load. A dialogue load goes through PrepareDialogueLoad,
 * which clears what the dialogue before left, and then Load, which reads the file, ends the old
 * walk, lists the start lines and attaches the script or asks where to begin. These steps share
 * the engine's `loaded` state. Load lets errors out: the two loading commands show them, while
 * ReloadDialogue passes them to its caller.
 */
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

namespace {

// Unsigned, so that the product wraps instead of overflowing: a date of this
// century already takes it past 32 bits.
std::uint32_t SeedFrom(const LocalTime& t) {
  auto u = [](int value) { return static_cast<std::uint32_t>(value); };
  // Year 2000, month 1, day 1 at midnight gives 24001, then 744032, and at the end 64284364800,
  // which wraps to 4154822656. Two runs started within the same second get the same seed.
  return ((((u(t.year) * 12u + u(t.month)) * 31u + u(t.day)) * 24u + u(t.hour)) * 60u + u(t.minute)) * 60u +
         u(t.second);
}

}  // namespace

// Cuts the last extension, drops the first five characters and turns underscores into blanks:
// "00042Old_Smith.dlg" becomes "00042Old_Smith", then "Old_Smith", then "Old Smith". A name of
// five characters or fewer gives an empty string; the length test also keeps substr from throwing
// on a shorter one.
std::string NpcNameFromFile(std::string_view file) {
  std::string name = PlainFileName(file);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
  name = name.size() > 5 ? name.substr(5) : std::string();
  return ReplaceAll("_", " ", name);
}

// Members are initialised in the order the class declares them, whatever this list says. env_
// reads the parameter `setup` and so has to come before setup_, which moves it away;
// program_folder_, game_folder_ and audio_ read setup_ and have to come after it. The registry is
// asked only when the setup names no game folder.
Session::Session(Ui& ui, const Clock& clock, SessionSetup setup)
    : env_(ui, clock, setup.program_folder),
      setup_(std::move(setup)),
      program_folder_(setup_.program_folder),
      game_folder_(setup_.game_folder ? *setup_.game_folder : GameFolderFromRegistry()),
      dialogue_library_(env_),
      game_script_library_(env_),
      dat_library_(env_),
      audio_(ui, std::move(setup_.player)),
      engine_(EngineServices{env_, dialogue_library_, game_script_library_, dat_library_, speech_archive_,
                             audio_}),
      macro_host_(env_) {
  if (setup_.messages_file.empty()) setup_.messages_file = FindDataFile(program_folder_, "messages.scp");
  engine_.program_folder = program_folder_;
  caption.Set("Quorrin");
  // The callback reads the script when it is called, so it reports whichever script is loaded by
  // then. It holds `this`, so the session must stay at its address while the macro host can call
  // it.
  macro_host_.set_script_data([this] {
    const GameScript& script = game_script_library_.script();
    return GameScriptData{script.line_count,    script.id,
                          script.description(), game_script_library_.FlagsText(),
                          script.local_flags,   script.max_line_alloc};
  });
}

std::string Session::FolderOf(const std::string& file) const {
  return file.empty() ? std::string() : std::filesystem::path(file).parent_path().string();
}

// Each of the three steps catches its own exceptions, so a failure in one is shown and the next
// still runs.
void Session::Start() {
  StartLibraries();
  LoadSettingsAndStartLogs();
  ResetDefaultVariables();
  // The character editor's first OK: the test character takes the editor's
  // initial values and the test can begin.
  if (apply_character_editor) {
    apply_character_editor();
  } else {
    begin_test_enabled = true;
    commands_changed.Notify();
  }
}

// The order matters: the copy record must be named before the leftovers are deleted by it. An
// exception in an earlier call also skips loading the program texts.
void Session::StartLibraries() {
  try {
    dat_library_.StartLog(program_folder_);
    // Copies an earlier run could not delete (it was killed, or the machine
    // went down) are recognised by the record and go now.
    dat_library_.UseCopyRecord(program_folder_ / kCopyRecordFileName);
    dat_library_.DeleteLeftoverCopies();
    dialogue_library_.LoadProgramTexts(setup_.messages_file.string());
  } catch (const std::exception& error) {
    env_.ui().ShowMessage(MessageKind::kError, error.what());
  }
}

void Session::LoadSettingsAndStartLogs() {
  // An error skips the rest of the step; the program goes on with what was
  // set up so far.
  try {
    settings_ = IniFile::Load(program_folder_ / "quorrin.ini");
    std::error_code ignored;
    // The error code overload is used so that a transcript that cannot be removed does not end the
    // whole step.
    std::filesystem::remove(engine_.transcript_file(), ignored);
    env_.random().Seed(SeedFrom(env_.clock().Now()));
    engine_.character().met_before = false;
    std::error_code error;
    // Either place will do, the program folder or its data folder. With the error code a missing
    // folder counts as false instead of throwing.
    const bool has_vocabulary =
        std::filesystem::is_directory(env_.Resolve((program_folder_ / "semes").string()), error) ||
        std::filesystem::is_directory(env_.Resolve((program_folder_ / "data" / "semes").string()), error);
    if (setup_.vocabulary_optional && !has_vocabulary) {
      env_.ui().ShowMessage(MessageKind::kPlain, "No opcode vocabulary (semes folder) in " +
                                                     program_folder_.string() +
                                                     ": script lines show their opcode numbers.");
      engine_.missing_template = MissingTemplate::kOpcodeNumber;
    } else {
      // Also reached when the folder is missing but the vocabulary is required; anything thrown
      // then is shown by the handler below.
      game_script_library_.LoadVocabulary(program_folder_.string());
    }
    dialogue_open_folder_ = settings_.Read("General", "LastDLGDir", program_folder_.string());
    recent_dialogues_.clear();
    // The keys count from 1, and empty entries are skipped: with "a", "" and "b" under File1 to
    // File3 the list is a, b.
    for (int k = 1; k <= kMaxRecentDialogues; ++k) {
      const std::string file = settings_.Read(kRecentDialoguesSection, "File" + IntToStr(k), "");
      if (!file.empty()) recent_dialogues_.push_back(file);
    }
    recent_dialogues_changed.Notify();
    archive_open_folder_ = program_folder_.string();
    dialogue_library_.StartLog(program_folder_);
    // tool_state exists from the start (macro_host_), so a creation step
    // that fails early never leaves the tool scripts without a state.
    game_script_library_.StartLog(program_folder_.string());
    engine_.extended_trace =
        GetVariableOrWarn("EXTENDED_DLGTRACE_INFO", dialogue_library_.program_texts()).ToBoolean();
    engine_.sound_enabled = GetVariableOrWarn("INIT_SOUND", dialogue_library_.program_texts()).ToBoolean();
    // Leaves the function, so without sound neither the speech directory is read nor the player
    // started. Steps that must run in silence as well belong above this line.
    if (!engine_.sound_enabled) return;
    dat_library_.ReadDirectoryCache(speech_archive_, game_folder_ + "\\modules", "morvane.dat");
    audio_.StartSound("", kSpeechLibraryFileName);
  } catch (const std::exception& error) {
    env_.ui().ShowMessage(MessageKind::kError, error.what());
  }
}

// Writes the default rows to the program folder. Load restores them from there, so this has to run
// before the first dialogue is loaded.
void Session::ResetDefaultVariables() {
  try {
    engine_.vars().SetDefaultRows();
    engine_.vars().SaveDefaults(program_folder_);
  } catch (const std::exception& error) {
    env_.ui().ShowMessage(MessageKind::kError, error.what());
  }
}

void Session::Shutdown() {
  // A run that loaded no dialogue keeps the folder the user had before.
  if (!last_dialogue_file_.empty()) {
    settings_.Write("General", "LastDLGDir", FolderOf(last_dialogue_file_));
  }
  // With keep_recent_dialogues off the loop never runs and the stored list stays as it was.
  // Otherwise a shorter list blanks the keys beyond its end, but only those that exist, so no
  // empty keys are added; the next start skips the blank ones.
  for (int k = 1; setup_.keep_recent_dialogues && k <= kMaxRecentDialogues; ++k) {
    const auto index = static_cast<std::size_t>(k - 1);
    const std::string key = "File" + IntToStr(k);
    if (index < recent_dialogues_.size()) {
      settings_.Write(kRecentDialoguesSection, key, recent_dialogues_[index]);
    } else if (settings_.Has(kRecentDialoguesSection, key)) {
      settings_.Write(kRecentDialoguesSection, key, "");
    }
  }
  // Comes after the writes above, which would otherwise miss the file.
  settings_.Save(program_folder_ / "quorrin.ini");
  if (!last_archive_file_.empty()) dat_library_.DeleteExtractedCopies(dat_archive_);
  if (engine_.sound_enabled) {
    audio_.StopSound();
    dat_library_.DeleteExtractedCopies(speech_archive_);
  }
}

// Takes effect in the engine at once and is stored as "1" or "0" for SkillTestsAsNotesKept, which
// takes any value but "1" as off.
void Session::SetSkillTestsAsNotes(bool on) {
  engine_.skill_tests_as_notes = on;
  WriteSetting(kOptionsSection, kSkillTestNotesKey, on ? "1" : "0");
}

bool Session::SkillTestsAsNotesKept() const {
  return ReadSetting(kOptionsSection, kSkillTestNotesKey) == "1";
}

void Session::ChooseAndLoadDialogue() {
  PrepareDialogueLoad();
  // The folder of the last dialogue tried in this run goes before the one from the settings.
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

// Erasing first makes a known file move to the front instead of appearing twice: a, b, c with b
// opened again becomes b, a, c. Past the limit the oldest entry falls off. `file` must not refer
// to an element of the list itself, because the list changes while it is still needed.
void Session::RememberRecent(const std::string& file) {
  std::erase(recent_dialogues_, file);
  recent_dialogues_.insert(recent_dialogues_.begin(), file);
  if (recent_dialogues_.size() > static_cast<std::size_t>(kMaxRecentDialogues)) {
    recent_dialogues_.resize(static_cast<std::size_t>(kMaxRecentDialogues));
  }
  recent_dialogues_changed.Notify();
}

// Clears what belongs to the previous dialogue before a new one is loaded. ReloadDialogue does not
// call it, because LoadScript then needs the earlier no_script and start_line.
void Session::PrepareDialogueLoad() {
  DialogueLoadState& load = engine_.loaded;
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

// `again` marks a reload: the recent list keeps its order and an earlier start line may be kept.
// `files` may then be engine_.loaded.files itself, so nothing here may clear that before `path` is
// last used.
void Session::Load(const DialogueFiles& files, const LoadOptions& options, bool again) {
  DialogueLoadState& load = engine_.loaded;
  const std::filesystem::path& path = files.dialogue;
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
    loaded_from_archive_ = false;
    loaded_dialogue_name_ = name;
    // Comes after LoadFile, so a file that could not be read does not enter the list.
    if (!again && setup_.keep_recent_dialogues) RememberRecent(path.string());
    // The walk of the previous dialogue ends: its options would lead into this one.
    engine_.EndWalk();

    // The defaults go in before ListAndRegisterLines adds the rows this dialogue names.
    engine_.vars().RestoreDefaults(program_folder_);
    caption.Set("Quorrin - [" + name + "]");
    ListAndRegisterLines();
    variables_window.Request();
    load.name_files = files.FindNameFiles();

    // Needs start_lines already filled, since without a script the start line is picked from them.
    LoadScript(name, options, again);
    if (game_script_library_.script().ValidLineCount() >= 1) PrepareScript();
    engine_.DescribeVariables();
  } catch (...) {
    // Listeners are told of a failed load too; the rethrow then leaves the error to the caller.
    dialogue_loaded.Notify();
    throw;
  }
  dialogue_loaded.Notify();
}

// Returns false when there is nothing on disk to load again. The file is checked before Load so
// that the dialogue in use is kept when its file has gone.
bool Session::ReloadDialogue() {
  if (last_dialogue_file_.empty() || loaded_from_archive_) return false;
  std::error_code error;
  if (!std::filesystem::is_regular_file(last_dialogue_file_, error)) {
    status.Set(std::filesystem::path(last_dialogue_file_).filename().string() +
               " is gone from the disk; the dialogue was not loaded again.");
    return false;
  }
  Load(engine_.loaded.files, {}, true);
  return true;
}

std::vector<std::filesystem::path> Session::LoadedFiles() const {
  if (last_dialogue_file_.empty() || loaded_from_archive_) return {};
  return engine_.loaded.files.All();
}

void Session::LoadScript(const std::string& dialogue_name, const LoadOptions& options, bool again) {
  DialogueLoadState& load = engine_.loaded;
  const std::string script_name = ScriptFileNameOf(dialogue_name);
  if (load.files.HasScript()) {
    load.no_script = false;
    game_script_library_.Load(PathText(load.files.script));
    load.script_file_name = script_name;
    FindSpeech();
    return;
  }
  // Empties the previous script, so that Load finds no valid lines and skips PrepareScript.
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

// Only NPC lines can start a test, but variables are registered from every record, whichever side
// speaks.
void Session::ListAndRegisterLines() {
  start_lines.clear();
  for (int i = 0; i < dialogue_library_.record_count(); ++i) {
    const DialogueRecord& r = dialogue_library_.record(i);
    if (r.is_npc_line()) start_lines.push_back({r.number, r.text});
    if (!r.speech_or_conditions.empty()) engine_.vars().AddRowsNamedIn(r.speech_or_conditions);
    if (!r.actions.empty()) engine_.vars().AddRowsNamedIn(r.actions);
  }
}

// Only turns has_speech on; PrepareDialogueLoad turns it off. It goes by the script's id, so the
// script must be loaded first.
void Session::FindSpeech() {
  const auto folder = SpeechFolderOfScript(game_script_library_.script().id);
  if (folder && DatHasFolder(speech_archive_, *folder)) {
    engine_.loaded.has_speech = true;
    engine_.loaded.speech_folder = *folder;
  }
}

void Session::AskStartLine(const LoadOptions& options) {
  DialogueLoadState& load = engine_.loaded;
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
  DialogueLoadState& load = engine_.loaded;
  const GameScript& script = game_script_library_.script();
  load.script_calls.clear();
  // Copies the script's four counters into the engine's variables before any line's condition is
  // evaluated below.
  for (int c = 0; c < 4; ++c) {
    engine_.RunActions(SetRowItem(VariableFamily::kCounter, c, script.counters[static_cast<std::size_t>(c)]), 0);
  }
  int unlisted = 0;
  // Lists a statement only if its opcode has a rule of the kind that calls a script, keeping the
  // first operand with the line it stands in. Once the list is full, further calls are just
  // counted for the trace message.
  auto note_call = [&](const ScriptStatement& statement, int line) {
    const ScriptActionRule* rule = FindScriptAction(statement.opcode);
    if (rule == nullptr || rule->kind != ScriptActionKind::kCallScript) return;
    if (load.script_calls.size() >= static_cast<std::size_t>(kMaxScriptCalls)) {
      ++unlisted;
      return;
    }
    load.script_calls.emplace_back(statement.operand_values[0], line);
  };
  for (int line = 0; line < script.ValidLineCount(); ++line) {
    engine_.EvaluateScriptCondition(line, true);
    const ScriptLine& current = script.lines[static_cast<std::size_t>(line)];
    // The else action is noted first, so it precedes the main action of the same line in the list.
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
