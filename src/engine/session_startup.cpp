// The session's start-up and close: the libraries, the settings, the logs,
// the switches and sound, the default world variables; and the settings
// kept between runs.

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
  return ((((u(t.year) * 12u + u(t.month)) * 31u + u(t.day)) * 24u + u(t.hour)) * 60u + u(t.minute)) * 60u +
         u(t.second);
}

}  // namespace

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
  engine_.set_program_folder(program_folder_);
  caption.Set("Quorrin");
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
    std::filesystem::remove(engine_.transcript_file(), ignored);
    env_.random().Seed(SeedFrom(env_.clock().Now()));
    engine_.character().met_before = false;
    std::error_code error;
    const bool has_vocabulary =
        std::filesystem::is_directory(env_.Resolve((program_folder_ / "semes").string()), error) ||
        std::filesystem::is_directory(env_.Resolve((program_folder_ / "data" / "semes").string()), error);
    if (setup_.vocabulary_optional && !has_vocabulary) {
      env_.ui().ShowMessage(MessageKind::kPlain, "No opcode vocabulary (semes folder) in " +
                                                     program_folder_.string() +
                                                     ": script lines show their opcode numbers.");
      engine_.set_missing_template(MissingTemplate::kOpcodeNumber);
    } else {
      game_script_library_.LoadVocabulary(program_folder_.string());
    }
    dialogue_open_folder_ = settings_.Read("General", "LastDLGDir", program_folder_.string());
    recent_dialogues_.clear();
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
    engine_.set_extended_trace(GetVariableOrWarn("EXTENDED_DLGTRACE_INFO", dialogue_library_.program_texts()).ToBoolean());
    engine_.set_sound_enabled(GetVariableOrWarn("INIT_SOUND", dialogue_library_.program_texts()).ToBoolean());
    if (!engine_.sound_enabled()) return;
    dat_library_.ReadDirectoryCache(speech_archive_, game_folder_ + "\\modules", "morvane.dat");
    audio_.StartSound("", kSpeechLibraryFileName);
  } catch (const std::exception& error) {
    env_.ui().ShowMessage(MessageKind::kError, error.what());
  }
}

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
  for (int k = 1; setup_.keep_recent_dialogues && k <= kMaxRecentDialogues; ++k) {
    const auto index = static_cast<std::size_t>(k - 1);
    const std::string key = "File" + IntToStr(k);
    if (index < recent_dialogues_.size()) {
      settings_.Write(kRecentDialoguesSection, key, recent_dialogues_[index]);
    } else if (settings_.Has(kRecentDialoguesSection, key)) {
      settings_.Write(kRecentDialoguesSection, key, "");
    }
  }
  settings_.Save(program_folder_ / "quorrin.ini");
  if (!last_archive_file_.empty()) dat_library_.DeleteExtractedCopies(dat_archive_);
  if (engine_.sound_enabled()) {
    audio_.StopSound();
    dat_library_.DeleteExtractedCopies(speech_archive_);
  }
}

void Session::SetSkillTestsAsNotes(bool on) {
  engine_.set_skill_tests_as_notes(on);
  WriteSetting(kOptionsSection, kSkillTestNotesKey, on ? "1" : "0");
}

bool Session::SkillTestsAsNotesKept() const {
  return ReadSetting(kOptionsSection, kSkillTestNotesKey) == "1";
}

}  // namespace quorrin
