#pragma once
// The dialogue engine: the test state a dialogue is played against, and the
// operations that play it. One object per session; it works on the line
// table of the dialogue library, the speech archive and the speech player it
// is given, all owned by the session.
//
// Everything a test does is traced, one line per step, in `tracer` (the
// "Dialog command output window"). Lines marked extended are written only
// when `extended_trace` (EXTENDED_DLGTRACE_INFO) is on.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/dat_library.h"
#include "audio/speech_audio.h"
#include "engine/dialogue_files.h"
#include "engine/dialogue_library.h"
#include "engine/dialogue_rules.h"
#include "engine/test_character.h"
#include "engine/walk_events.h"
#include "engine/world_variables.h"
#include "gamescripts/game_script_library.h"
#include "platform/env.h"
#include "platform/models.h"

namespace quorrin {

// What loading a dialogue found out, read by the walk.
struct DialogueLoadState {
  std::string npc_name;          // heads the NPC's transcript lines
  std::string script_file_name;  // names the script in SCRLog.log entries
  DialogueFiles files;           // where the dialogue, its script and its name files are
  NameFiles name_files;          // the name files the load found
  bool no_script = false;        // the dialogue has no script: start at start_line
  std::int32_t start_line = 0;
  bool has_speech = false;         // the speech archive holds speech_folder
  std::string speech_folder;       // "sound\speech\%0.5d" of the script number
  // The script's calls of other scripts: (script number, script line).
  std::vector<std::pair<std::int32_t, int>> script_calls;
};

// The services the engine works with, owned by the session.
struct EngineServices {
  Env& env;
  DialogueLibrary& dialogue_library;
  GameScriptLibrary& game_script_library;
  DatLibrary& dat_library;
  DatArchive& speech_archive;
  SpeechAudio& audio;
};

// A player option as listed under the NPC line (position 0 is the first).
struct ListedOption {
  LineNumber link = 0;     // the line it leads to; negative: back into the script there
  std::string actions;     // its action field, run when it is chosen
  LineNumber number = 0;   // its own line number
  std::string text;        // as drawn, without the "(n) " prefix
  std::string skill_note;  // how its skill tests went, while they are notes
};

// Everything a walk changes in the test state, taken between two steps, so
// that a walk can go back to it (Back, hot reload, exploration). The game
// script runs to its end within a step, so no script position lives
// between steps; the transcript file and the two trace windows only grow
// during a walk, so their lengths stand for them.
struct TestStateSnapshot {
  TestCharacter character;
  std::vector<WorldVariable> variables;
  std::vector<std::string> variable_descriptions;
  bool dialogue_running = false;
  LineNumber current_line = 0;
  int option_count = 0;
  std::vector<ListedOption> listed_options;  // the first option_count
  // The evaluations of the line's options, listed or not.
  std::vector<std::pair<RecordIndex, std::shared_ptr<WalkEvent>>> evaluations;
  std::string npc_line;                            // as on screen
  std::vector<std::string> options;                // as on screen
  LineNumber presented_line_number = 0;
  std::string presented_line_text;
  Random random;
  std::size_t tracer_lines = 0;
  std::size_t script_execution_lines = 0;
  std::uintmax_t transcript_bytes = 0;
};

class DialogueEngine {
 public:
  static constexpr int kMaxOptions = 41;
  // Lines may flash other lines, which may flash others; once this many
  // presentations (of any lines) are under way inside each other, the
  // presentation is taken to go round in a circle and stops.
  static constexpr int kMaxPresentationDepth = 32;

  explicit DialogueEngine(EngineServices services);

  TestCharacter& character() { return character_; }
  const TestCharacter& character() const { return character_; }
  WorldVariables& vars() { return vars_; }
  const WorldVariables& vars() const { return vars_; }
  WalkTrace& tracer() { return tracer_; }
  const WalkTrace& tracer() const { return tracer_; }
  // What the walk does, as it happens (walk_events.h).
  Notifier<const WalkEvent&> events;
  // The lines of the script execution window (titled "Script Execution
  // Process Window"; the menu command "Script Execute Log" opens it).
  TextLinesModel& script_execution() { return script_execution_; }
  // "Begin Dialog Test" shows the tracer and the script window.
  ShowRequest show_tracer;
  ShowRequest show_script_window;
  // The main window's "NPC Line:" memo and "Player Choices" list.
  TextModel& npc_line() { return npc_line_; }
  TextLinesModel& options() { return options_; }
  // Told the number of every NPC line presented, flashed ones included, once
  // its text is on screen (recorded walks and coverage listen).
  Notifier<LineNumber> line_presented;

  // How the walk is set up ----------------------------------------------------

  // EXTENDED_DLGTRACE_INFO: the tracer's lines of every condition item and node.
  bool extended_trace() const { return extended_trace_; }
  void set_extended_trace(bool on) { extended_trace_ = on; }
  // Off: every `sk` condition item shows the "SKILL!" box as it is
  // evaluated. On: no box; the option keeps a note instead, "Repair above 2:
  // passes" (SkillNoteOf, ListedOption::skill_note).
  bool skill_tests_as_notes() const { return skill_tests_as_notes_; }
  void set_skill_tests_as_notes(bool on) { skill_tests_as_notes_ = on; }
  // INIT_SOUND: speech is loaded and played.
  bool sound_enabled() const { return sound_enabled_; }
  void set_sound_enabled(bool on) { sound_enabled_ = on; }
  // Whether the walk writes dialog_transcript.txt. The exploration, which
  // tries thousands of ways nobody reads, turns it off before a walk begins.
  bool writes_transcript() const { return write_transcript_; }
  void set_write_transcript(bool on) { write_transcript_ = on; }
  // Where the transcript is written.
  const std::filesystem::path& program_folder() const { return program_folder_; }
  void set_program_folder(std::filesystem::path folder) { program_folder_ = std::move(folder); }
  // How the script window shows a statement that has no vocabulary entry.
  MissingTemplate missing_template() const { return missing_template_; }
  void set_missing_template(MissingTemplate missing) { missing_template_ = missing; }
  // A run stops after this many visited lines: the script goes round in a circle.
  int max_script_visits() const { return max_script_visits_; }
  void set_max_script_visits(int visits) { max_script_visits_ = visits; }
  // What loading the dialogue found out; the session fills it.
  DialogueLoadState& load_state() { return loaded_; }
  const DialogueLoadState& load_state() const { return loaded_; }

  // Copies TestCharacter into the character editor; the editor subscribes.
  void RequestCharacterShown() { character_shown.Notify(); }
  Notifier<> character_shown;

  // Option conditions --------------------------------------------------------

  // Whether the player option at table index `index` passes its gender,
  // minimum intelligence and condition field restrictions. An error while
  // evaluating (a value that is no number, a missing row, an empty item, a
  // skill index outside 0 to 15) blocks the option and is traced.
  bool OptionPasses(RecordIndex index);
  // While skill tests are notes: the notes of the skill tests of option
  // `index` as the presented line evaluated them, "; " between two; empty
  // text for an option without skill tests or evaluated with the box.
  std::string SkillNoteOf(RecordIndex index) const;
  // How option `index` of the presented line was evaluated when the line
  // was presented; nullptr for a record the presentation did not evaluate.
  const OptionEvaluation* EvaluationOf(RecordIndex index) const;

  // Actions ------------------------------------------------------------------

  // Carries out an action field. `line` names, in the tracer, the dialogue
  // line (or script line) whose actions run. A value that must be a number
  // and is not ends the operation (ConversionError); items before it stay
  // done.
  void RunActions(std::string_view field, std::int32_t line);

  // Rebuilds the variable descriptions from the name files the load found;
  // without the global flags' names the panel is emptied. A name file the
  // load did not find is not looked for: its rows are simply not described.
  void DescribeVariables();

  // The walk -----------------------------------------------------------------

  // "Begin Dialog Test": starts at start_line without a script, otherwise in
  // the script at its line 0.
  void BeginTest();
  // "Test from Here": begins as BeginTest does (the script runs from its
  // line 0 and leaves the world as it would) and then presents NPC line
  // `number`; without a script, that line is presented at once.
  void BeginTestAt(LineNumber number);
  // Presents NPC line `number` and, unless `hide_options`, the options that
  // pass. Errors (a value that is no number, an extraction that fails, lines
  // that present each other in a circle) end the presentation.
  void PresentLine(LineNumber number, bool hide_options);
  // A double click on the options list at `position`; nothing unless a
  // dialogue is running and the position lists an option.
  void ChooseOption(ListPosition position);
  // Chooses option `index` of the presented line although its conditions
  // fail, as if it were listed last; the tracer says so. For a writer who
  // wants to see where a blocked option leads.
  void ChooseDespiteConditions(RecordIndex index);
  // The record of the NPC line presented last, or -1.
  RecordIndex PresentedLineIndex() const;
  // The list position of the listed option with line number `number`, or -1.
  ListPosition ListedPositionOf(LineNumber number) const;
  // Ends the walk of a dialogue that is being replaced: no option of it can
  // be chosen any more, and nothing of it stays on screen.
  void EndWalk();
  // The "Display dialog line numbers" check box. While a dialogue runs, the
  // NPC line and the options on screen are shown again with or without their
  // "(n) " prefixes, exactly as they were presented: nothing is evaluated or
  // run again, and the tracer, the transcript, the world variables and the
  // speech stay as they are.
  void SetShowLineNumbers(bool shown);
  bool show_line_numbers() const { return show_line_numbers_; }

  // A random line of the code's list in program_texts; empty text when the
  // list has no lines (A: has none) or its count variable is missing (after
  // the GetVariableOrWarn box). A count that is not a whole number throws
  // ConversionError.
  std::string GenericLine(std::string_view code, std::int32_t intelligence, bool met, std::int32_t gender);
  // Appends a line to dialog_transcript.txt in the program folder.
  void TranscriptAppend(std::string_view text);
  std::filesystem::path transcript_file() const { return program_folder_ / "dialog_transcript.txt"; }

  // The test state as it is now, and back to one taken earlier in the same
  // walk: the character, the world variables, the presented line and its
  // options, the random generator, the transcript, the tracer and the script
  // window are as they were. A speech sample playing goes on; the line's
  // speech is not played again.
  TestStateSnapshot TakeSnapshot() const;
  void RestoreSnapshot(const TestStateSnapshot& snapshot);

  // The walk as it stands: whether a dialogue runs, the line presented
  // last, and the options listed under it (the first is position 0).
  bool dialogue_running() const { return dialogue_running_; }
  LineNumber current_line() const { return current_line_; }
  int option_count() const { return option_count_; }
  std::span<const ListedOption> listed_options() const {
    return {listed_options_.data(), static_cast<std::size_t>(option_count_)};
  }

  // The NPC's game script -------------------------------------------------------

  // Walks the loaded script from `line` until a line opens the dialogue,
  // ends the run, or the script ends. Every visited line is traced and shown
  // in the script window.
  void RunScriptFrom(std::int32_t line);
  // Evaluates the condition of script line `line`; `adding_rows` only in
  // the pass after loading that adds the rows the script names. An error
  // counts as false.
  bool EvaluateScriptCondition(int line, bool adding_rows);
  // Carries out one action or alternative action of script line `line`.
  // Throws on errors (a missing row, a division by zero, an overflow).
  void RunScriptAction(const ScriptStatement& statement, int line);
  void ShowScriptLine(int line);

 private:
  // Tests one restriction of an option, reading what it compares; throws
  // what the walk throws for a value it cannot read.
  bool TestRestriction(RestrictionOutcome& outcome);
  // The value of the row the walk asks for (its minus signs dropped); a
  // missing row shows its box and gives nothing.
  std::optional<std::string> ReadRow(const std::string& asked);
  // The evaluations of the options of the line presented before go.
  void ForgetEvaluations();
  // Every box of the walk passes here: it is reported, then shown.
  void ShowBox(WalkBox box, MessageKind kind, const std::string& text);
  void PresentLineUnguarded(LineNumber number, bool hide_options);
  // `text` with the "(number) " prefix when line numbers are shown.
  std::string Numbered(std::int32_t number, const std::string& text) const;
  // Shows the NPC line and the options presented last, numbered or not.
  void ShowPresentedTexts();
  // Lists an option below the others (its text with the player's name or a
  // generic line), for a choice; the caller makes sure there is room.
  void ListOption(RecordIndex index);
  // Extracts the line's speech sample into the working folder; its path.
  // Cleans the speech copies made so far and extracts the line's sample;
  // answers the file the extraction wrote, or nullopt (with a tracer line)
  // when a file of the program's user has the sample's name.
  std::optional<std::filesystem::path> ExtractSpeech(const std::string& speech_number, bool female);

  // The name of operand k's variable ("Global Variable 12") and its value.
  std::string OperandName(const ScriptStatement& statement, int k) const;
  std::int32_t OperandValue(const ScriptStatement& statement, int k);
  void SetOperandVariable(const ScriptStatement& statement, int k, std::int64_t value);
  void AddOperandRow(const ScriptStatement& statement, int k);
  void ReportUnhandled(std::string_view key, const ScriptStatement& statement, std::string_view kind,
                       int line);

  Env& env_;
  DialogueLibrary& dialogue_library_;
  GameScriptLibrary& game_script_library_;
  DatLibrary& dat_library_;
  DatArchive& speech_archive_;
  SpeechAudio& audio_;
  TestCharacter character_;
  WorldVariables vars_;
  bool extended_trace_ = false;
  bool skill_tests_as_notes_ = false;
  bool sound_enabled_ = false;
  bool write_transcript_ = true;
  // Said once a walk: a full or read-only folder stops neither the walk nor
  // the boxes after the first.
  bool transcript_not_written_ = false;
  bool speech_not_written_ = false;
  std::filesystem::path program_folder_;
  MissingTemplate missing_template_ = MissingTemplate::kEmpty;
  int max_script_visits_ = 10000;
  DialogueLoadState loaded_;
  bool dialogue_running_ = false;
  LineNumber current_line_ = 0;
  int option_count_ = 0;
  std::array<ListedOption, kMaxOptions> listed_options_;
  WalkTrace tracer_;
  TextLinesModel script_execution_;
  TextModel npc_line_;
  TextLinesModel options_;
  bool show_line_numbers_ = false;
  // The NPC line on screen as presented (generic line drawn, player name
  // filled in), without its number.
  std::int32_t presented_line_number_ = 0;
  std::string presented_line_text_;
  int presentation_depth_ = 0;
  // The evaluations of the options of the presented line, by record.
  std::vector<std::pair<RecordIndex, std::shared_ptr<WalkEvent>>> evaluations_;
  // Evaluations nothing holds any more, kept to be filled again: a walk
  // evaluates the same few options at every step.
  std::vector<std::shared_ptr<WalkEvent>> spare_evaluations_;
};

}  // namespace quorrin
