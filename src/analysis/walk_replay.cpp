#include "analysis/walk_replay.h"

#include "analysis/line_diff.h"
#include "engine/session.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

// Nobody sits at a replay: the file dialog gets the walk's dialogue, the
// start line selection the walk's start line, and every other dialog is
// cancelled. The error boxes are kept for the report.
class ReplayUi : public Ui {
 public:
  ReplayUi(std::string dialogue, std::optional<std::int32_t> start, WalkOutcome& outcome)
      : dialogue_(std::move(dialogue)), start_(start), outcome_(outcome) {}

  void ShowMessage(MessageKind kind, const std::string& text) override {
    if (kind == MessageKind::kError) outcome_.error_boxes.push_back(text);
  }
  std::optional<std::string> InputBox(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  ListChoice ChooseFromList(const std::string&, const std::vector<std::string>&) override { return {}; }
  std::optional<std::string> ChooseFile(const FileRequest&) override { return dialogue_; }
  std::optional<int> ChooseStartLine(const std::vector<StartLineRow>& rows) override {
    if (!start_) {
      outcome_.failures.push_back("the dialogue has no script, and the walk names no start line (start: N)");
      return std::nullopt;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].number == *start_) return static_cast<int>(i);
    }
    outcome_.failures.push_back("the start line " + IntToStr(*start_) +
                                " is not an NPC line of the dialogue");
    return std::nullopt;
  }
  void OpenInEditor(const std::string&, const std::string&) override {}

 private:
  std::string dialogue_;
  std::optional<std::int32_t> start_;
  WalkOutcome& outcome_;
};

// A failing step is shown as the desktop program's error box would show it,
// and the walk goes on.
template <typename Step>
void Guarded(Ui& ui, Step step) {
  try {
    step();
  } catch (const std::exception& error) {
    ui.ShowMessage(MessageKind::kError, error.what());
  }
}

void PlayWalk(const WalkRecord& walk, const std::filesystem::path& walk_file, Session& session, Ui& ui,
              const ReplaySetup& setup, WalkOutcome& outcome) {
  DialogueEngine& engine = session.engine();
  DialogueLibrary& dlg = session.dialogue_library();
  if (walk.seed) session.env().random().Seed(*walk.seed);

  std::int32_t last_shown = 0;
  engine.line_presented.Subscribe([&](std::int32_t number) {
    last_shown = number;
    const int index = dlg.IndexOfLine(number);
    if (index != DialogueLibrary::kNotFound) outcome.shown.push_back(index);
  });

  session.ChooseAndLoadDialogue();
  for (int i = 0; i < dlg.record_count(); ++i) outcome.records.push_back(dlg.record(i));

  if (!walk.character_file.empty()) {
    const std::filesystem::path file = WalkResolvePath(walk.character_file, walk_file);
    try {
      if (!setup.read_character) throw InvalidOperation("no reader of character files was given");
      setup.read_character(file, engine.character(), session.env());
    } catch (const QuorrinError& error) {
      outcome.failures.push_back("the character file " + PathText(file) + " cannot be read: " + error.what());
      return;
    }
  }
  for (const auto& [name, value] : walk.members) {
    try {
      SetCharacterMember(engine.character(), name, value);
    } catch (const QuorrinError& error) {
      outcome.failures.push_back("member " + name + ": " + error.what());
      return;
    }
  }
  for (const auto& [name, value] : walk.sets) {
    if (!engine.vars().Has(name)) {
      outcome.failures.push_back("set: the dialogue has no world variable row '" + name + "'");
      return;
    }
    engine.vars().SetIfPresent(name, value);
  }

  Guarded(ui, [&] { engine.BeginTest(); });
  for (std::size_t k = 0; k < walk.choices.size(); ++k) {
    const std::int32_t number = walk.choices[k];
    const std::string which =
        "choice " + IntToStr(static_cast<std::int64_t>(k + 1)) + " (option line " + IntToStr(number) + ")";
    if (!engine.dialogue_running) {
      outcome.failures.push_back(which + ": the dialogue has ended");
      return;
    }
    const int position = OptionPosition(engine, number);
    if (position < 0) {
      outcome.failures.push_back(which + " is not listed after NPC line " + IntToStr(last_shown) + "; " +
                                 (engine.option_count == 0 ? std::string("no option is listed")
                                                           : "listed: " + ListedOptionsText(engine)));
      return;
    }
    outcome.chosen.push_back(OptionIndex(dlg, last_shown, number));
    Guarded(ui, [&] { engine.ChooseOption(position); });
  }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

WalkOutcome ReplayWalk(const WalkRecord& walk, const std::filesystem::path& walk_file,
                       const ReplaySetup& setup, const Clock& clock) {
  WalkOutcome outcome;
  outcome.dialogue = WalkResolvePath(walk.dialogue, walk_file);
  std::error_code error;
  if (!std::filesystem::is_regular_file(outcome.dialogue, error)) {
    outcome.failures.push_back("the dialogue " + PathText(outcome.dialogue) + " does not exist");
    return outcome;
  }
  // The session keeps its logs, settings and transcript there.
  std::filesystem::create_directories(setup.program_folder, error);
  ReplayUi ui(PathText(outcome.dialogue), walk.start, outcome);
  SessionSetup session_setup;
  session_setup.program_folder = setup.program_folder;
  session_setup.messages_file = setup.messages_file;
  session_setup.game_folder = setup.game_folder;
  session_setup.vocabulary_optional = true;
  Session session(ui, clock, std::move(session_setup));
  try {
    session.Start();
    PlayWalk(walk, walk_file, session, ui, setup, outcome);
  } catch (const ProgramEnds& end) {
    outcome.failures.push_back("the program ended: " + end.reason());
  }
  outcome.transcript = ReadTranscriptLines(session.program_folder() / "dialog_transcript.txt");
  outcome.variables = VariableLines(session.engine().vars());
  Guarded(ui, [&] { session.Shutdown(); });
  return outcome;
}

std::vector<std::string> ReadTranscriptLines(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return {};
  return SplitLines(ReadWholeFile(file));
}

std::vector<std::string> VariableLines(const WorldVariables& variables) {
  std::vector<std::string> lines;
  for (const auto& row : variables.rows()) lines.push_back(row.name + "=" + row.value);
  return lines;
}

int OptionPosition(DialogueEngine& engine, std::int32_t number) {
  for (int position = 0; position < engine.option_count; ++position) {
    if (engine.listed_options[static_cast<std::size_t>(position)].number == number) return position;
  }
  return -1;
}

std::string ListedOptionsText(DialogueEngine& engine) {
  const auto& shown = engine.options().lines();
  std::string text;
  for (int position = 0; position < engine.option_count; ++position) {
    const auto slot = static_cast<std::size_t>(position);
    if (!text.empty()) text += ", ";
    text += IntToStr(engine.listed_options[slot].number);
    if (slot < shown.size()) text += " " + Quoted(shown[slot]);
  }
  return text;
}

int OptionIndex(const DialogueLibrary& dlg, std::int32_t node, std::int32_t number) {
  const int start = dlg.IndexOfLine(node);
  if (start != DialogueLibrary::kNotFound) {
    for (int j = start + 1; j < dlg.record_count() && dlg.record(j).kind == DLG_PLAYER_OPTION; ++j) {
      if (dlg.record(j).number == number) return j;
    }
  }
  for (int j = 0; j < dlg.record_count(); ++j) {
    if (dlg.record(j).kind == DLG_PLAYER_OPTION && dlg.record(j).number == number) return j;
  }
  return -1;
}

std::string WalkDifferences(const WalkRecord& walk, std::string_view walk_name, const WalkOutcome& outcome,
                            const std::vector<std::string>* expected_transcript,
                            std::string_view expected_name) {
  std::string text;
  for (const auto& failure : outcome.failures) text += failure + "\n";

  const std::string recorded = " (" + std::string(walk_name) + ")";
  if (expected_transcript != nullptr) {
    text += UnifiedDiff(*expected_transcript, outcome.transcript,
                        "expected transcript (" + std::string(expected_name) + ")", "replayed transcript");
  } else if (!walk.transcript) {
    text += "the walk has no recorded transcript (replay --update records it)\n";
  } else {
    text += UnifiedDiff(*walk.transcript, outcome.transcript, "recorded transcript" + recorded,
                        "replayed transcript");
  }
  // Variables of a walk that stopped early differ anyway; the transcript
  // says where it went astray.
  if (outcome.failures.empty()) {
    if (!walk.variables) {
      text += "the walk has no recorded variables (replay --update records them)\n";
    } else {
      text += UnifiedDiff(*walk.variables, outcome.variables, "recorded variables" + recorded,
                          "replayed variables");
    }
  }
  if (!text.empty()) {
    for (const auto& box : outcome.error_boxes) text += "error box: " + box + "\n";
  }
  return text;
}

}  // namespace quorrin
