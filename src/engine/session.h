#pragma once
// The session: what the main window's module owns for the whole run, and
// every command of the program that is not a window of its own. The desktop
// program forwards its menus and buttons here; quorrin-cli and the tests
// drive exactly the same commands.
//
// Start() runs the start-up in the program's order: the libraries (script
// record, datlib.log, messages.scp), the main window's creation step
// (settings, transcript, random seed, vocabulary, logs, switches, sound), the
// variables window's default rows (defaultvars.tmp) and the character
// editor's first OK. Shutdown() is the main window's close step.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/dat_library.h"
#include "audio/speech_audio.h"
#include "engine/dialogue_engine.h"
#include "engine/dialogue_library.h"
#include "gamescripts/game_script_library.h"
#include "macro/macro_host.h"
#include "macro/macro_state.h"
#include "platform/env.h"
#include "platform/ini_file.h"
#include "platform/models.h"

namespace quorrin {

struct SessionSetup {
  // The folder the program starts in: settings, logs, transcript, tool
  // scripts, character files and (in semes) the opcode vocabulary.
  std::filesystem::path program_folder;
  // messages.scp; by default the program folder's copy or the installed one.
  std::filesystem::path messages_file;
  // The game's folder; by default read from the registry.
  std::optional<std::string> game_folder;
  // The speech player for runs with sound; none plays nothing.
  std::unique_ptr<SpeechPlayer> player;
  // Without a semes folder in the program folder, say so once and show
  // script statements by their opcode numbers instead of failing start-up
  // (quorrin-cli, for writers without the game's vocabulary files).
  bool vocabulary_optional = false;
  // Keep the Recent Dialogues list in quorrin.ini (the desktop program); a
  // terminal or a replay in the same program folder leaves it as it is.
  bool keep_recent_dialogues = false;
};

inline constexpr const char* kDialogueFileFilter = "Morvane DLG Files (*.dlg)|*.dlg";
inline constexpr const char* kDatFileFilter = "DAT 2.1 (Morvane) files (*.dat)|*.dat";
inline constexpr int kMaxScriptCalls = 101;

class Session {
 public:
  Session(Ui& ui, const Clock& clock, SessionSetup setup);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void Start();
  void StartLibraries();
  void LoadSettingsAndStartLogs();
  void ResetDefaultVariables();
  void Shutdown();

  // How a dialogue is loaded.
  struct LoadOptions {
    // Answers the start line question of a dialogue without a script (the
    // drivers without a window). When the dialogue has no NPC line of that
    // number, `start_line_missing` is told and the test starts at the first
    // NPC line, as when the question is closed without a choice.
    std::optional<LineNumber> start_line;
    std::function<void(LineNumber)> start_line_missing;
  };

  // File > "Load DLG + SCR": asks for a dialogue file, then loads it.
  void ChooseAndLoadDialogue();
  // Loads a dialogue with its script and name files: what the menu does once
  // the file is chosen, and what the Recent Dialogues list, the command line
  // and the drivers without a window do. A failure is shown as the menu
  // command shows it.
  void LoadDialogue(const DialogueFiles& files, const LoadOptions& options = {});
  // The dialogues loaded last, the latest first, at most ten; kept in
  // quorrin.ini.
  const std::vector<std::string>& recent_dialogues() const { return recent_dialogues_; }
  Notifier<> recent_dialogues_changed;
  // Loads the loaded dialogue again after it, its script or a name file
  // changed on disk: as LoadDialogue, except that what the session set up
  // before the load (met before, the speech) stays, the dialogue is not
  // added to Recent Dialogues, and a dialogue without a script keeps the
  // start line chosen before (while it still has that line) rather than
  // asking again. False, with a word in the status bar, when the dialogue
  // file is gone: nothing is loaded then. A failure is thrown, not shown.
  bool ReloadDialogue();
  // The files the loaded dialogue was read from: the dialogue, its script
  // and the name files, whether or not each exists now.
  std::vector<std::filesystem::path> LoadedFiles() const;

  // File > "Open DAT File": asks for an archive, reads its directory and lets
  // fileselector.scp offer its dialogues. DAT File > "Select another DLG"
  // offers them again.
  void OpenDatArchive();
  void ChooseAnotherArchiveDialogue();

  // The remaining menu commands.
  void OpenScriptLog();
  void OpenDialogueLog();
  void StopSpeech();
  void RestoreDefaultVariables();
  void ShowWholeScript();
  void ShowScriptReferences();
  void ShowDialogueStats();
  void ShowAbout();
  // "Edit File" of the DLG Error Log: the dialogue the log was made for.
  void EditErrorLogFile();

  Env& env() { return env_; }
  DialogueLibrary& dialogue_library() { return dialogue_library_; }
  GameScriptLibrary& game_script_library() { return game_script_library_; }
  DatLibrary& dat_library() { return dat_library_; }
  SpeechAudio& audio() { return audio_; }
  DialogueEngine& engine() { return engine_; }
  DatArchive& speech_archive() { return speech_archive_; }
  DatArchive& dat_archive() { return dat_archive_; }
  // The tool scripts' state and everything scripts reach through host functions.
  MacroHost& macro_host() { return macro_host_; }
  MacroState& tool_state() { return macro_host_.tool_state(); }

  // A value of quorrin.ini as read at start-up (or written since); the close
  // step saves what is written.
  std::string ReadSetting(std::string_view section, std::string_view key) const {
    return settings_.Read(section, key, "");
  }
  void WriteSetting(std::string_view section, std::string_view key, std::string_view value) {
    settings_.Write(section, key, value);
  }

  // Script > "Skill Tests as Notes" of the desktop program: switches the
  // engine's skill_tests_as_notes and keeps the choice in quorrin.ini.
  // SkillTestsAsNotesKept reads what was kept (off when nothing was).
  void SetSkillTestsAsNotes(bool on);
  bool SkillTestsAsNotesKept() const;

  const std::filesystem::path& program_folder() const { return program_folder_; }
  const std::string& game_folder() const { return game_folder_; }
  const std::string& dialogue_open_folder() const { return dialogue_open_folder_; }
  const std::string& archive_open_folder() const { return archive_open_folder_; }
  const std::string& last_dialogue_file() const { return last_dialogue_file_; }
  // The plain file name of the dialogue loaded now ("" before the first
  // load), and whether it was taken out of the archive `last_archive_file`.
  const std::string& loaded_dialogue_name() const { return loaded_dialogue_name_; }
  bool loaded_from_archive() const { return loaded_from_archive_; }
  const std::string& last_archive_file() const { return last_archive_file_; }

  // What the windows show of the session.
  TextModel caption;                      // the main window's caption
  std::vector<StartLineRow> start_lines;  // the start line selection's rows
  ShowRequest variables_window;           // "Dialog Variables" wants to be seen
  bool dialog_stats_enabled = false;      // Script > "Dialog Stats"
  bool dat_menu_visible = false;          // the "DAT File" menu
  bool begin_test_enabled = false;        // "Begin Dialog Test"
  Notifier<> commands_changed;            // one of the three flags changed
  Notifier<> dialogue_loaded;             // a dialogue was loaded, or loaded again
  TextModel status;                       // the main window's status bar
  TextModel about_text;                   // the about box's label
  ShowRequest about_window;
  TextLinesModel script_references;  // "References to other scripts"
  ShowRequest script_references_window;

  // The character editor's OK, the last step of Start(); the character
  // editor sets it. Without an editor, Start() enables "Begin Dialog Test"
  // itself (the test character holds its start values already).
  std::function<void()> apply_character_editor;

 private:
  std::string FolderOf(const std::string& file) const;
  // What "Load DLG + SCR" does before it asks for the file.
  void PrepareDialogueLoad();
  // The load itself, from the chosen file on; throws what fails. `again`
  // for a reload on save.
  void Load(const DialogueFiles& files, const LoadOptions& options, bool again);
  void RememberRecent(const std::string& file);
  void LoadScript(const std::string& dialogue_name, const LoadOptions& options, bool again);
  void PrepareScript();
  // The start line list from the dialogue's NPC lines, and rows for the
  // variables its fields name.
  void ListLinesAndAddRows();
  // Speech for the loaded script's number, when the speech archive has it.
  void FindSpeech();
  void AskStartLine(const LoadOptions& options);
  void SelectDialogueFromArchive();
  // No script, no walk, no speech: the state after an archive's dialogue
  // is dropped, starting at the loaded dialogue's first NPC line.
  void ForgetArchiveDialogue();

  Env env_;
  SessionSetup setup_;
  std::filesystem::path program_folder_;
  std::string game_folder_;
  IniFile settings_;
  DialogueLibrary dialogue_library_;
  GameScriptLibrary game_script_library_;
  DatLibrary dat_library_;
  DatArchive speech_archive_;
  DatArchive dat_archive_;
  SpeechAudio audio_;
  DialogueEngine engine_;
  MacroHost macro_host_;
  std::string dialogue_open_folder_;
  std::string archive_open_folder_;
  std::string last_dialogue_file_;
  std::string last_archive_file_;
  std::string loaded_dialogue_name_;
  bool loaded_from_archive_ = false;
  std::vector<std::string> recent_dialogues_;
};

inline constexpr int kMaxRecentDialogues = 10;
inline constexpr const char* kOptionsSection = "Options";
inline constexpr const char* kSkillTestNotesKey = "SkillTestNotes";
inline constexpr const char* kRecentDialoguesSection = "Recent Dialogues";

// The NPC's name from a dialogue file name: without folder and extension,
// less its first five characters (the script number), "_" read as blanks.
std::string NpcNameFromFile(std::string_view file);

}  // namespace quorrin
