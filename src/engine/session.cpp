#include "engine/session.h"

#include "audio/sdl_speech_player.h"
#include "macro/variables.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "text/format.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

// The action opcodes that call another script.
bool CallsScript(std::int32_t opcode) { return opcode == 7 || opcode == 54 || opcode == 55; }

// Unsigned, so that the product wraps instead of overflowing: a date of this
// century already takes it past 32 bits.
std::uint32_t SeedFrom(const LocalTime& t) {
  auto u = [](int value) { return static_cast<std::uint32_t>(value); };
  return ((((u(t.year) * 12u + u(t.month)) * 31u + u(t.day)) * 24u + u(t.hour)) * 60u + u(t.minute)) * 60u +
         u(t.second);
}

}  // namespace

std::string NpcNameFromFile(std::string_view file) {
  std::string name = PlainFileName(file);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
  name = name.size() > 5 ? name.substr(5) : std::string();
  return ReplaceAll("_", " ", name);
}

Session::Session(Ui& ui, const Clock& clock, SessionSetup setup)
    : env_(ui, clock, setup.program_folder),
      setup_(std::move(setup)),
      program_folder_(setup_.program_folder),
      game_folder_(setup_.game_folder ? *setup_.game_folder : ScrGameFolder()),
      dlg_(env_),
      scr_(env_),
      dat_(env_),
      audio_(ui, std::move(setup_.player)),
      engine_(EngineServices{env_, dlg_, scr_, dat_, speech_archive_, audio_}),
      macro_host_(env_) {
  if (setup_.messages_file.empty()) setup_.messages_file = FindDataFile(program_folder_, "messages.scp");
  engine_.program_folder = program_folder_;
  caption.Set("Quorrin");
  macro_host_.set_script_data([this] {
    const scriptrec& script = scr_.script();
    return GameScriptData{script.script_linecount, script.script_id,         script.description(),
                          scr_.ScrFlagsText(),     script.script_localflags, script.script_maxlinealloc};
  });
}

std::string Session::FolderOf(const std::string& file) const {
  return file.empty() ? std::string() : std::filesystem::path(file).parent_path().string();
}

void Session::Start() {
  StartLibraries();
  FormCreate();
  CreateVariablesWindow();
  // The character editor's first OK: the test character takes the editor's
  // initial values and the test can begin.
  if (character_editor_ok) {
    character_editor_ok();
  } else {
    begin_test_enabled = true;
    commands_changed.Notify();
  }
}

void Session::StartLibraries() {
  try {
    dat_.DatLogStart(program_folder_);
    // Copies an earlier run could not delete (it was killed, or the machine
    // went down) are recognised by the record and go now.
    dat_.DatUseCopyRecord(program_folder_ / kCopyRecordFileName);
    dat_.DatCleanLeftoverCopies();
    dlg_.DlgLibInit(setup_.messages_file.string());
  } catch (const std::exception& error) {
    env_.ui().ShowMessage(MessageKind::kError, error.what());
  }
}

void Session::FormCreate() {
  // An error skips the rest of the step; the program goes on with what was
  // set up so far.
  try {
    settings_ = IniFile::Load(program_folder_ / "quorrin.ini");
    std::error_code ignored;
    std::filesystem::remove(program_folder_ / "dialog_transcript.txt", ignored);
    env_.random().Seed(SeedFrom(env_.clock().Now()));
    engine_.character().metbefore = false;
    std::error_code error;
    const bool has_vocabulary =
        std::filesystem::is_directory(env_.Resolve((program_folder_ / "semes").string()), error) ||
        std::filesystem::is_directory(env_.Resolve((program_folder_ / "data" / "semes").string()), error);
    if (setup_.vocabulary_optional && !has_vocabulary) {
      env_.ui().ShowMessage(MessageKind::kPlain, "No opcode vocabulary (semes folder) in " +
                                                     program_folder_.string() +
                                                     ": script lines show their opcode numbers.");
      engine_.missing_template = MissingTemplate::kOpcodeNumber;
    } else {
      scr_.ScrLoadVocabulary(program_folder_.string());
    }
    loader_initial_folder_ = settings_.Read("General", "LastDLGDir", program_folder_.string());
    datloader_initial_folder_ = program_folder_.string();
    dlg_.DlgLogStart(program_folder_);
    // ToolScripts exists from the start (macro_host_), so a creation step
    // that fails early never leaves the tool scripts without a state.
    scr_.ScrLogStart(program_folder_.string());
    engine_.extended_trace = GetVarData("EXTENDED_DLGTRACE_INFO", dlg_.DlgMessages()).ToBoolean();
    engine_.INIT_SOUND = GetVarData("INIT_SOUND", dlg_.DlgMessages()).ToBoolean();
    if (!engine_.INIT_SOUND) return;
    dat_.DatLoadCache(speech_archive_, game_folder_ + "\\modules", "morvane.dat");
    audio_.StartSound("", kSpeechLibraryFileName);
  } catch (const std::exception& error) {
    env_.ui().ShowMessage(MessageKind::kError, error.what());
  }
}

void Session::CreateVariablesWindow() {
  try {
    engine_.vars().SetDefaultRows();
    engine_.vars().SaveDefaults(program_folder_);
  } catch (const std::exception& error) {
    env_.ui().ShowMessage(MessageKind::kError, error.what());
  }
}

void Session::FormClose() {
  // A run that loaded no dialogue keeps the folder the user had before.
  if (!last_dialogue_file_.empty()) {
    settings_.Write("General", "LastDLGDir", FolderOf(last_dialogue_file_));
  }
  settings_.Save(program_folder_ / "quorrin.ini");
  if (!last_archive_file_.empty()) dat_.DatCleanTempFiles(dat_archive_);
  if (engine_.INIT_SOUND) {
    audio_.StopSound();
    dat_.DatCleanTempFiles(speech_archive_);
  }
}

void Session::LoadDLGSCR1Click() {
  DialogueLoadState& load = engine_.load;
  load.NoScriptMode = false;
  dialog_stats_enabled = true;
  commands_changed.Notify();
  dat_.DatCleanTempFiles(speech_archive_);
  if (audio_.speech_sample() != 0) {
    engine_.tracer().Append("Freeing previously allocated sample.");
    audio_.FreeSpeechSample();
  }
  load.ScrFolder = "..\\scr\\";
  load.SemesFolder = "..\\semes\\";
  load.MesFolder = "..\\mes\\";
  engine_.character().metbefore = false;
  engine_.update_char_editor();
  load.GlobalFlagNamesFound = false;
  load.GlobalVarNamesFound = false;
  load.QuestNamesFound = false;
  load.SpeechEnabled = false;
  if (!last_dialogue_file_.empty()) loader_initial_folder_ = FolderOf(last_dialogue_file_);
  auto chosen = env_.ui().ChooseFile({"Open", kDlgFilter, loader_initial_folder_});
  if (!chosen) return;
  // A failure from here on is shown; what was done before it stays done.
  try {
    LoadDialogue(*chosen);
  } catch (const std::exception& error) {
    env_.ui().ShowMessage(MessageKind::kError, error.what());
  }
}

void Session::LoadDialogue(const std::filesystem::path& file) {
  DialogueLoadState& load = engine_.load;
  const std::filesystem::path path = file.is_absolute() ? file : env_.Resolve(file.string());
  last_dialogue_file_ = path.string();
  env_.set_working_folder(path.parent_path());
  const std::string name = path.filename().string();
  load.NpcName = NpcNameFromFile(name);

  dlg_.DlgLoadFile(path.string());
  // The walk of the previous dialogue ends: its options would lead into this one.
  engine_.EndWalk();

  engine_.vars().WorldVarRestoreDefaults(program_folder_);
  caption.Set("Quorrin - [" + name + "]");
  ListAndRegisterLines();
  variables_window.Request();

  std::error_code error;
  auto exists = [&](const std::string& name_file) {
    return std::filesystem::is_regular_file(env_.Resolve(name_file), error);
  };
  load.GlobalFlagNamesFound = exists(load.SemesFolder + "globalflags.mes");
  load.GlobalVarNamesFound = exists(load.SemesFolder + "globalvars.mes");
  load.QuestNamesFound = exists(load.MesFolder + "gamequestlog.mes");
  load.RumorNamesFound = exists(load.MesFolder + "game_rd_npc_m2m.mes");

  LoadScript(name);
  if (scr_.script().ValidLineCount() >= 1) PrepareScript();
  engine_.DescribeVariables();
}

void Session::LoadScript(const std::string& dialogue_name) {
  DialogueLoadState& load = engine_.load;
  const std::string script_name = std::filesystem::path(dialogue_name).replace_extension(".scr").string();
  const std::string script_path = load.ScrFolder + script_name;
  std::error_code error;
  if (std::filesystem::is_regular_file(env_.Resolve(script_path), error)) {
    load.NoScriptMode = false;
    scr_.ScrLoad(script_path);
    load.ScriptFileName = script_name;
    FindSpeech();
    return;
  }
  env_.ui().ShowMessage(MessageKind::kPlain, "Oi! Wanker! No script! Select a start line.");
  load.NoScriptMode = true;
  scr_.script() = scriptrec{};
  AskStartLine();
}

void Session::ListAndRegisterLines() {
  start_lines.clear();
  for (int i = 0; i < dlg_.DlgLineCount(); ++i) {
    const dlgfilex& r = dlg_.DlgLines(i);
    if (r.lineKind == DLG_NPC_LINE) start_lines.push_back({r.number, r.text});
    if (!r.conditionField.empty()) engine_.vars().WorldVarRegister(r.conditionField);
    if (!r.actionField.empty()) engine_.vars().WorldVarRegister(r.actionField);
  }
}

void Session::FindSpeech() {
  // Scripts numbered 1000 and below never have speech.
  const std::int32_t id = scr_.script().script_id;
  if (id <= 1000) return;
  const std::string folder = Format("sound\\speech\\%0.5d", {id});
  if (DatFolderExists(folder, speech_archive_)) {
    engine_.load.SpeechEnabled = true;
    engine_.load.SpeechFolder = folder;
  }
}

void Session::AskStartLine() {
  DialogueLoadState& load = engine_.load;
  auto row = env_.ui().ChooseStartLine(start_lines);
  if (row && *row >= 0 && *row < static_cast<int>(start_lines.size())) {
    load.StartLine = start_lines[static_cast<std::size_t>(*row)].number;
  } else if (!start_lines.empty()) {
    // Closed without a choice: the test starts at the first NPC line.
    load.StartLine = start_lines.front().number;
    engine_.tracer().Append("No start line was chosen; the test starts at line " + IntToStr(load.StartLine) +
                            ".");
  }
}

void Session::PrepareScript() {
  DialogueLoadState& load = engine_.load;
  const scriptrec& script = scr_.script();
  load.ScriptRefs.clear();
  for (int c = 0; c < 4; ++c) {
    engine_.DlgRunActions(
        "lc " + IntToStr(c) + " " + IntToStr(script.script_counters[static_cast<std::size_t>(c)]), 0);
  }
  int unlisted = 0;
  auto note_call = [&](const ScriptStatement& statement, int line) {
    if (!CallsScript(statement.opcode)) return;
    if (load.ScriptRefs.size() >= static_cast<std::size_t>(kMaxScriptRefs)) {
      ++unlisted;
      return;
    }
    load.ScriptRefs.emplace_back(statement.operandValues[0], line);
  };
  for (int line = 0; line < script.ValidLineCount(); ++line) {
    engine_.ScriptCondition(line, true);
    const ScriptLine& current = script.script_lines[static_cast<std::size_t>(line)];
    note_call(current.elseAction, line);
    note_call(current.action, line);
  }
  if (unlisted > 0) {
    engine_.tracer().Append(IntToStr(unlisted) +
                            " more references to other scripts are not listed (at most " +
                            IntToStr(kMaxScriptRefs) + ").");
  }
}

}  // namespace quorrin
