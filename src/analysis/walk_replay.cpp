/*
 * Plays a recorded walk through a headless session and turns the result into a report. ReplayWalk
 * sets the session up and hands it to PlayWalk, which loads the dialogue, applies the walk's setup
 * and takes its choices. Expected problems, such as an option that is not listed, become lines in
 * the outcome's failures instead of exceptions. Transcript and variables are collected after an
 * early stop as well, and WalkDifferences compares them with the recording, empty text meaning a
 * match.
 */
#include "analysis/walk_replay.h"

#include "analysis/headless_session.h"
#include "analysis/line_diff.h"
#include "character/character_file.h"
#include "engine/session.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/quiet_ui.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

// Nobody sits at a replay (`ui`): every dialog the session does not answer
// itself is cancelled, and the error boxes are kept for the report.
void PlayWalk(const WalkRecord& walk, const std::filesystem::path& walk_file, HeadlessSession& headless,
              const QuietUi& ui, const ReplaySetup& setup, WalkOutcome& outcome) {
  Session& session = headless.session();
  DialogueEngine& engine = headless.engine();
  DialogueLibrary& dlg = session.dialogue_library();
  // Seeded before the load, so random numbers drawn from there on follow the walk's seed. Without
  // one the generator is left as the session set it up.
  if (walk.seed) session.env().random().Seed(*walk.seed);

  // Subscribed before the load so that lines presented from then on are noted. The number is kept
  // even when the table has no such line, because the failure messages and OptionIndex use it.
  std::int32_t last_shown = 0;
  engine.line_presented.Subscribe([&](std::int32_t number) {
    last_shown = number;
    const int index = dlg.IndexOfLine(number);
    if (index != DialogueLibrary::kNotFound) outcome.shown.push_back(index);
  });

  headless.LoadDialogue();
  // Asked only when the walk names no start line.
  if (ui.start_line_asked) {
    // Does not end the replay: the records are still copied and the choices tried, so further
    // failures can join this one.
    outcome.failures.push_back("the dialogue has no script, and the walk names no start line (start: N)");
  }
  // Copied into the outcome, which outlives the session; the indexes in shown and chosen refer to
  // this table.
  for (int i = 0; i < dlg.record_count(); ++i) outcome.records.push_back(dlg.record(i));

  if (!walk.character_file.empty()) {
    const std::filesystem::path file = WalkResolvePath(walk.character_file, walk_file);
    try {
      if (setup.read_character) {
        setup.read_character(file, engine.character(), session.env());
      } else {
        ReadCharacterFile(file, engine.character(), session.env());
      }
    } catch (const QuorrinError& error) {
      outcome.failures.push_back("the character file " + PathText(file) + " cannot be read: " + error.what());
      return;
    }
  }
  // Applied after the character file, so a member line can override a value the file has set. The
  // first one that fails ends the walk before the test begins.
  for (const auto& [name, value] : walk.members) {
    try {
      headless.SetMember(name, value);
    } catch (const QuorrinError& error) {
      outcome.failures.push_back("member " + name + ": " + error.what());
      return;
    }
  }
  // Needs the loaded dialogue: a name without a row is a failure, not a new row.
  for (const auto& [name, value] : walk.sets) {
    if (!headless.SetVariable(name, value)) {
      outcome.failures.push_back("set: the dialogue has no world variable row '" + name + "'");
      return;
    }
  }

  headless.BeginTest();
  for (std::size_t k = 0; k < walk.choices.size(); ++k) {
    const std::int32_t number = walk.choices[k];
    const std::string which =
        "choice " + IntToStr(static_cast<std::int64_t>(k + 1)) + " (option line " + IntToStr(number) + ")";
    if (!engine.dialogue_running()) {
      outcome.failures.push_back(which + ": the dialogue has ended");
      return;
    }
    // Looked up anew for each choice, since the list differs from one NPC line to the next.
    const int position = headless.PositionOfOption(number);
    if (position < 0) {
      outcome.failures.push_back(which + " is not listed after NPC line " + IntToStr(last_shown) + "; " +
                                 (engine.option_count() == 0 ? std::string("no option is listed")
                                                           : "listed: " + ListedOptionsText(engine)));
      return;
    }
    // Resolved before choosing: the choice can present another NPC line, and last_shown would then
    // no longer name the one this option belongs to.
    outcome.chosen.push_back(OptionIndex(dlg, last_shown, number));
    headless.ChooseOption(position);
  }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

WalkOutcome ReplayWalk(const WalkRecord& walk, const std::filesystem::path& walk_file,
                       const ReplaySetup& setup, const Clock& clock) {
  WalkOutcome outcome;
  outcome.dialogue = WalkResolvePath(walk.dialogue, walk_file);
  std::error_code error;
  // The error_code overload does not throw; a path that cannot be examined is reported like a
  // missing dialogue, and no session is made.
  if (!std::filesystem::is_regular_file(outcome.dialogue, error)) {
    outcome.failures.push_back("the dialogue " + PathText(outcome.dialogue) + " does not exist");
    return outcome;
  }
  // The session keeps its logs, settings and transcript there.
  std::filesystem::create_directories(setup.program_folder, error);
  // Declared before the session that is given a reference to it, and therefore destroyed after it.
  QuietUi ui;
  HeadlessSession::Setup headless_setup;
  headless_setup.session.program_folder = setup.program_folder;
  headless_setup.session.messages_file = setup.messages_file;
  headless_setup.session.game_folder = setup.game_folder;
  headless_setup.session.vocabulary_optional = true;
  headless_setup.dialogue = outcome.dialogue;
  headless_setup.start_line = walk.start;
  headless_setup.missing_start_line = [&outcome](std::int32_t line) {
    outcome.failures.push_back("the start line " + IntToStr(line) + " is not an NPC line of the dialogue");
  };
  HeadlessSession headless(ui, clock, std::move(headless_setup));
  try {
    headless.Start();
    PlayWalk(walk, walk_file, headless, ui, setup, outcome);
  } catch (const ProgramEnds& end) {
    // The program ending is one more failure; the messages, transcript and variables up to that
    // point are still collected below.
    outcome.failures.push_back("the program ended: " + end.reason());
  }
  for (const QuietUi::Message& message : ui.messages) {
    if (message.kind == MessageKind::kError) outcome.error_boxes.push_back(message.text);
  }
  // Gathered before Shutdown, while the engine still holds the state in which the walk ended.
  outcome.transcript = ReadTranscriptLines(headless.transcript_file());
  outcome.variables = VariableLines(headless.engine().vars());
  headless.Shutdown();
  return outcome;
}

std::vector<std::string> ReadTranscriptLines(const std::filesystem::path& file) {
  std::error_code error;
  // A missing file gives no lines, which then compares like an empty transcript.
  if (!std::filesystem::exists(file, error)) return {};
  return SplitLines(ReadWholeFile(file));
}

std::vector<std::string> VariableLines(const WorldVariables& variables) {
  std::vector<std::string> lines;
  for (const auto& row : variables.rows()) lines.push_back(row.name + "=" + row.value);
  return lines;
}

std::string ListedOptionsText(DialogueEngine& engine) {
  const auto& shown = engine.options().lines();
  std::string text;
  for (int position = 0; position < engine.option_count(); ++position) {
    const auto slot = static_cast<std::size_t>(position);
    if (!text.empty()) text += ", ";
    text += IntToStr(engine.listed_options()[slot].number);
    // An option without a displayed text at its position is listed by number alone.
    if (slot < shown.size()) text += " " + Quoted(shown[slot]);
  }
  return text;
}

RecordIndex OptionIndex(const DialogueLibrary& dlg, LineNumber node, LineNumber number) {
  const int start = dlg.IndexOfLine(node);
  if (start != DialogueLibrary::kNotFound) {
    for (int j = start + 1; j < dlg.record_count() && dlg.record(j).is_option(); ++j) {
      if (dlg.record(j).number == number) return j;
    }
  }
  // Reached when the node is unknown or has no such option; the first match in the whole table is
  // taken, which may belong to another NPC line.
  for (int j = 0; j < dlg.record_count(); ++j) {
    if (dlg.record(j).is_option() && dlg.record(j).number == number) return j;
  }
  return -1;
}

std::string WalkDifferences(const WalkRecord& walk, std::string_view walk_name, const WalkOutcome& outcome,
                            const std::vector<std::string>* expected_transcript,
                            std::string_view expected_name) {
  std::string text;
  for (const auto& failure : outcome.failures) text += failure + "\n";

  const std::string recorded = " (" + std::string(walk_name) + ")";
  // A transcript passed by the caller takes precedence, even when the walk has a recorded one.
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
  // Error boxes explain a difference but do not make one: a replay that matches returns empty text
  // even if some were shown.
  if (!text.empty()) {
    for (const auto& box : outcome.error_boxes) text += "error box: " + box + "\n";
  }
  return text;
}

}  // namespace quorrin
